// The frame driven in-process: its load, status bar, resize rule and focus.
#include "game/Layout.h"
#include "support/WindowsFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QtTest>

using namespace tintwork;

class TestFrame : public QObject, test::WindowsFixture {
    Q_OBJECT

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    void loadSetsUpFrameBoardAndStatus() {
        QCOMPARE(frame().windowTitle(), QStringLiteral("Tintwork - [Demo]"));
        QCOMPARE(frame().size(), QSize(305, 300)); // 4575 x 4500 twips
        QCOMPARE(board().size(), QSize(278, 213)); // 4175 x 3200 twips
        QCOMPARE(board().tile(1)->geometry(), QRect(13, 13, 53, 40));
        QCOMPARE(board().tile(25)->geometry(), QRect(13 + 4 * 53, 13 + 4 * 40, 53, 40));
        QCOMPARE(panels(), (QStringList{"0 min", "0 times", "1/25"}));
        QVERIFY(!frame().LayoutBusy);
        QVERIFY(board().soundOn());
        QCOMPARE(visibleMenu(), (QStringList{"&Complete the game", "&Sound Effect", "-",
                                             "&Online Help", "&About Tintwork", "-", "E&xit"}));
        QCOMPARE(board().mnuHelp->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(board().mnuExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    }

    void statusPanelsAreNamedWithTheirTextsAsValues() {
        clickTile(1);
        clickTile(25);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&frame());
        QStringList read;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                if (child->role() == QAccessible::StaticText && child->textInterface())
                    read.append(
                        child->text(QAccessible::Name) + u'=' + child->text(QAccessible::Value) +
                        u'=' +
                        child->textInterface()->text(0, child->textInterface()->characterCount()));
                else
                    walk(child);
            }
        };
        walk(window);
        QCOMPARE(read, (QStringList{"Minutes played=0 min=0 min", "Moves=1 times=1 times",
                                    "Correct tiles=1/25=1/25"}));
    }

    void resizeBetweenTheTwoClicksOfAnExchange() {
        clickTile(3);
        dragFrameTo(QSize(2 * frame().width(), frame().height()));
        QVERIFY(frame().height() > 300);
        clickTile(4);
        const layout::TileSize tile{gameState().TileWidth, gameState().TileHeight};
        QCOMPARE(board().tileSize(), tile);
        QVERIFY(tile.width > 795);
        QCOMPARE(board().tile(3)->geometry(), layout::tileRectPixels(4, 5, tile));
        QCOMPARE(board().tile(4)->geometry(), layout::tileRectPixels(3, 5, tile));
    }

    void resizeScalesTilesAndKeepsThemOnTheirCells() {
        clickTile(1);
        clickTile(25);
        dragFrameTo(QSize(8600 / 15, frame().height())); // width-driven
        QCOMPARE(frame().height(), qRound((5 * 1199 + 1500) / 15.0));
        QCOMPARE(gameState().TileWidth, 1599.f); // Int((8595 - 600) / 5)
        QCOMPARE(gameState().TileHeight, 1199.f);
        QCOMPARE(board().tile(1)->geometry(), layout::tileRectPixels(25, 5, {1599, 1199}));
        // The window manager keeps the frame from getting smaller than the smallest.
        QCOMPARE(frame().minimumSize(), QSize(305, 300));
        dragFrameTo(QSize(305, 300));
        QCOMPARE(gameState().TileWidth, 795.f);
        QCOMPARE(frame().size(), QSize(305, 300));
        QCOMPARE(board().tile(25)->size(), QSize(53, 40));
    }

    // While a size stands that the rule did not choose (a drag going on, or a
    // size the window manager keeps), the board is laid out as large as it fits,
    // the rest the board's green. A size that comes with no button seen held (a
    // Wayland compositor's drag, an outline's) takes the rule's shape once it
    // has settled.
    void sizesOutsideTheRuleAreFilledAndSettleToIt() {
        fake->pointer.held = true;
        frame().resize(700, 400);
        QTRY_COMPARE(frame().size(), QSize(700, 400));
        QVERIFY(frame().sizer()->resizing());
        QCOMPARE(gameState().TileHeight, 900.f); // Int((6000 - 1500) / 5): the height limits
        QCOMPARE(gameState().TileWidth, 1200.f);
        const QRect area = frame().centralWidget()->rect();
        QVERIFY(area.contains(board().parentWidget()->geometry()));
        QCOMPARE(qobject_cast<QMdiArea*>(frame().centralWidget())->background().color(),
                 QColor(0, 128, 0));
        fake->pointer.held = false;
        frame().resize(640, 400);
        QTRY_VERIFY(!frame().sizer()->waiting());
        QCOMPARE(frame().size(), QSize(640, (5 * 1350 + 1500) / 15));
        QCOMPARE(gameState().TileWidth, 1800.f); // Int((9600 - 600) / 5), by the width
    }

    // Maximised or full screen, the board grows with the frame; restored, the
    // frame has its size again and the board its tiles.
    void maximiseAndRestore_data() {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("maximised") << Qt::WindowMaximized;
        QTest::newRow("full screen") << Qt::WindowFullScreen;
    }
    void maximiseAndRestore() {
        QFETCH(Qt::WindowState, state);
        dragFrameTo(QSize(400, 300));
        QVERIFY(frame().height() > 300);
        const QSize normal = frame().size();
        const float tileWidth = gameState().TileWidth;
        frame().setWindowState(state);
        QTRY_VERIFY(frame().size().width() > normal.width());
        QVERIFY(gameState().TileWidth > tileWidth);
        QVERIFY(frame().centralWidget()->rect().contains(board().parentWidget()->geometry()));
        frame().setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(frame().size(), normal);
        QCOMPARE(gameState().TileWidth, tileWidth);
    }

    // Whatever had the keys before (here the menu bar, as after Esc out of a
    // menu), the board has them again when the frame becomes active.
    void activatingTheFrameGivesTheBoardTheKeys() {
        frame().show();
        frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame()));
        frame().menuBar()->setFocus();
        QCOMPARE(QApplication::focusWidget(), frame().menuBar());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&board()));
    }

    // Esc out of the Game menu leaves the menu bar holding the keys: typed
    // tile numbers and Enter still play on the board, and never open the menu
    // to run what it highlights ("Complete the game", which costs the prize).
    void typedPlayAfterEscOutOfTheMenuReachesTheBoard() {
        frame().show();
        frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame()));
        QMenu* menu = board().gameMenu();
        frame().menuBar()->setActiveAction(menu->menuAction());
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        for (const QString key : {"3", "\r", "4", "\r", "5", "\r", "5", "\r"}) {
            QWidget* keys = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                              : QApplication::focusWidget();
            QVERIFY(keys);
            if (key == u'\r')
                QTest::keyClick(keys, Qt::Key_Return);
            else
                QTest::keyClicks(keys, key);
        }
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&board()));
        QCOMPARE(gameState().Moves, 1);
        QCOMPARE(board().board().tileOnCell(3), 4);
        QCOMPARE(setting("CompleteHelp"), QStringLiteral("FALSE"));
        QVERIFY(board().mnuComplete->isEnabled());
    }

    // Wider than the rule lets the frame be on this screen: the largest frame
    // of the same (width-driven) rule that fits, moved onto the screen.
    void resizeBeyondTheScreenFitsTheFrameOnIt() {
        const QRect area = frame().screen()->availableGeometry();
        frame().move(area.right() - 100, area.bottom() - 100);
        dragFrameTo(QSize(area.width() + 200, frame().height()));
        QVERIFY2(area.contains(frame().frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(frame().x())
                                                                        .arg(frame().y())
                                                                        .arg(frame().width())
                                                                        .arg(frame().height())));
        QCOMPARE(gameState().TileWidth, std::floor((layout::toTwips(frame().width()) - 600) / 5));
        QCOMPARE(frame().height(), layout::toPixels(5 * gameState().TileHeight + 1500));
        // One pixel wider would be too tall or too wide.
        const QSize room = area.size() - (frame().frameGeometry().size() - frame().size());
        const float wider = std::floor((layout::toTwips(frame().width() + 1) - 600) / 5);
        QVERIFY(layout::toPixels(5 * std::floor(0.75f * wider) + 1500) > room.height() ||
                frame().width() + 1 > room.width());
    }
};

QTEST_MAIN(TestFrame)
#include "test_frame.moc"
