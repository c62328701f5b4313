/*
 * Builds a fresh "Gold" game state, temporary program and data folders, a fake platform and the
 * forms owner, then opens the entry form so a test can reach its controls by object name and read
 * back the record file it saves. openForm must run before form(), control(), text() or
 * recordFile(), since each of them goes through the forms or state it sets up. closeForms then
 * destroys the forms and flushes deferred deletions so no window outlives the test.
 */
#pragma once

#include "campaign/EntryRecord.h"
#include "campaign/SubForm.h"
#include "shell/Forms.h"
#include "support/FakePlatform.h"
#include "support/GameFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tintwork::test {

// The entry form of a "Gold" game whose program and data folders are temporary ones.
struct EntryFormFixture {
    GameState state;
    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<Forms> forms;
    std::unique_ptr<QTemporaryDir> dir;

    // Opens the form and waits until it is the active window.
    bool openForm() {
        resetGame(state, QStringLiteral("Gold"));
        // Each openForm makes a new temporary folder; the old one, if any, is released here along
        // with its contents.
        dir = std::make_unique<QTemporaryDir>();
        state.programDir = dir->path();
        state.dataDir = dir->filePath(QStringLiteral("data"));
        QDir().mkpath(state.dataDir);
        fake = std::make_unique<FakePlatform>();
        forms = std::make_unique<Forms>(state, fake->platform);
        forms->showEntryForm();
        return QTest::qWaitForWindowActive(&form());
    }
    void closeForms() {
        forms.reset();
        // Widgets removed with deleteLater only go away once DeferredDelete events are dispatched;
        // sending them here finishes the teardown without running an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SubForm& form() { return *forms->entryForm(); }
    template <class W> W* control(const char* name) {
        // findChild searches the form's children recursively by objectName; a missing control
        // aborts the whole test run through qFatal instead of returning null.
        W* widget = form().findChild<W*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QLineEdit* text(const char* name) { return control<QLineEdit>(name); }
    QByteArray recordFile() {
        QFile file(state.dataFile(kRecordFileName));
        // An absent or unreadable record reads as an empty array, so a test can check that nothing
        // was saved.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace tintwork::test
