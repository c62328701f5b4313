#pragma once

#include "game/Desktop.h"
#include "game/TileView.h"
#include "shell/Forms.h"
#include "shell/MDIForm1.h"
#include "support/FakePlatform.h"
#include "support/GameFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest>

#include <memory>

namespace tintwork::test {

// The program's windows on a first-run game, with recording platform services:
// the frame loaded, which loads the board. A test class calls start() from its
// init() and stop() from its cleanup().
struct WindowsFixture {
    GameState& s = gameState();
    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<Forms> forms;
    QTemporaryDir dir;
    int programEnds = 0;

    void start() {
        resetGame(s);
        s.programDir = dir.path();
        fake = std::make_unique<FakePlatform>();
        loadWindows();
    }
    // The windows again, on the game as it is now stored.
    void loadWindows() {
        forms = std::make_unique<Forms>(s, fake->platform);
        forms->onProgramEnd = [this] { ++programEnds; };
        programEnds = 0;
        frame();
    }
    void stop() {
        forms.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Desktop& board() { return *forms->desktop(); }
    MDIForm1& frame() { return forms->mainWindow(); }
    QString setting(const char* name) { return s.settings->ReadSetting(QString::fromLatin1(name)); }
    void clickTile(int id) { QTest::mouseClick(board().tile(id), Qt::LeftButton); }
    QStringList panels() {
        return {frame().statusPanelText(1), frame().statusPanelText(2), frame().statusPanelText(3)};
    }
    // The player drags the frame's border: the window manager sizes the frame
    // while the button is held, then the button is let go. Returns when the
    // frame has seen the drag end and has been given the size it then asked for.
    void dragFrameTo(QSize size) {
        fake->pointer.held = true;
        frame().resize(size);
        QTRY_VERIFY(frame().sizer()->resizing());
        fake->pointer.held = false;
        QTRY_VERIFY(!frame().sizer()->waiting());
    }
    QStringList visibleMenu() {
        QStringList captions;
        for (QAction* a : board().gameMenu()->actions())
            if (a->isVisible())
                captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return captions;
    }
};

} // namespace tintwork::test
