// The board window driven in-process: clicks, keys, the Game menu, the clock,
// the close sequence and what assistive technology is told.
#include "game/Board.h"
#include "game/TileArt.h"
#include "game/TileText.h"
#include "settings/Startup.h"
#include "support/WindowsFixture.h"

#include <QAccessible>
#include <QAction>
#include <QPointer>
#include <QThread>
#include <QtGui/private/qguiapplication_p.h>
#include <QtTest>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace tintwork;

// The accessibility events raised while a test runs: (event, object).
QList<std::pair<QAccessible::Event, QObject*>>& accessibilityEvents() {
    // A function-local static, so the list outlives each test; any test that reads it clears it
    // first, because events from earlier tests would otherwise remain in it.
    static QList<std::pair<QAccessible::Event, QObject*>> events;
    return events;
}

// Installed as the QAccessible update handler while a test listens. It receives each update raised
// and keeps only its type and object, not the event itself.
void recordAccessibilityEvent(QAccessibleEvent* event) {
    // Only state changes are filtered, and they are kept just when the selected flag is among the
    // changed states. Every other event type is recorded.
    QAccessible::Event type = event->type();
    // A selection shows as a state change of the selected state.
    if (type == QAccessible::StateChanged &&
        !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().selected)
        return;
    accessibilityEvents().append({type, event->object()});
}

// Qt Test calls init before and cleanup after each private slot, so every test body runs between
// the fixture's start() and stop().
class TestDesktop : public QObject, test::WindowsFixture {
    Q_OBJECT

    // How many tiles carry a mark on their top edge (the middle of the edge: its
    // flat colour, or a mark on it).
    int tilesMarked() {
        // Counts over tile ids 1 to 25, so a board with marks on every tile gives 25.
        int count = 0;
        for (int id = 1; id <= 25; ++id) {
            // grab() renders the tile widget as drawn. It is converted to a QImage because only an
            // image allows reading single pixels.
            const QImage face = board().tile(id)->grab().toImage();
            // The reference is the top-edge colour of the tile's home cell. Any sampled pixel that
            // differs from it counts as a mark.
            const QRgb fill = tileEdgeColours(homeCell(id))[EdgeTop].rgb();
            bool marked = false;
            // The sampled band covers rows 8% to 22% of the height and columns 40% to 60% of the
            // width, using integer division. On a 53x40 tile that is rows 3 to 8 and columns 21 to
            // 31.
            for (int y = face.height() * 8 / 100; y <= face.height() * 22 / 100; ++y)
                for (int x = face.width() * 40 / 100; x <= face.width() * 60 / 100; ++x)
                    marked = marked || face.pixel(x, y) != fill;
            // The bool adds 0 or 1, so a tile counts once however many pixels differ.
            count += marked;
        }
        return count;
    }

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    // A second click on the same tile deselects it without a move. Clicking 2 and then 19
    // exchanges them. Cell 19 is row (19-1)/5=3 and column (19-1)%5=3, giving (13+3*53, 13+3*40),
    // and cell 2 is column 1 of row 0.
    void clicksSelectDeselectAndExchange() {
        clickTile(3);
        QVERIFY(board().tile(3)->isSelected());
        clickTile(3);
        QVERIFY(!board().tile(3)->isSelected());
        QCOMPARE(s.Moves, 0);
        clickTile(2);
        clickTile(19);
        QCOMPARE(s.Puzzle[2], qint16(19));
        QCOMPARE(s.Puzzle[19], qint16(2));
        QCOMPARE(board().tile(2)->size(), QSize(53, 40));
        QCOMPARE(board().tile(2)->pos(), QPoint(13 + 3 * 53, 13 + 3 * 40));
        QCOMPARE(board().tile(19)->pos(), QPoint(13 + 53, 13));
        QVERIFY(!board().tile(2)->isSelected());
        // The second status panel shows the move count after the one exchange.
        QCOMPARE(panels()[1], QStringLiteral("1 times"));
        // Each of the four clicks plays Start.wav, and without waiting.
        QCOMPARE(fake->sound.files(), QStringList(4, QStringLiteral("Start.wav")));
        QCOMPARE(fake->sound.calls[0].mode, Sound::Mode::Async);
    }

    void soundSwitchGatesEffectsAndIsStoredAtOnce() {
        // The menu toggle stores "FALSE" at once, before any close. While the switch is off, a
        // click plays nothing.
        board().mnuSoundEffect->trigger();
        QCOMPARE(setting("SoundEffect"), QStringLiteral("FALSE"));
        clickTile(1);
        QVERIFY(fake->sound.calls.isEmpty());
        board().mnuSoundEffect->trigger();
        QCOMPARE(setting("SoundEffect"), QStringLiteral("TRUE"));
    }

    // The switch as stored when the board loads: only "TRUE" turns it on.
    void storedSoundSwitchIsLoaded_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("FALSE") << "FALSE" << false;
        QTest::newRow("other case") << "true" << false;
    }
    void storedSoundSwitchIsLoaded() {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        // Dropping the forms first makes loadWindows build them again, so they read the value just
        // stored.
        forms.reset();
        s.settings->WriteSetting(QStringLiteral("SoundEffect"), stored);
        loadWindows();
        QCOMPARE(board().mnuSoundEffect->isChecked(), on);
        clickTile(1);
        QCOMPARE(fake->sound.files(), on ? QStringList{"Start.wav"} : QStringList{});
        // Loading never rewrites the stored text: "true" stays "true", although it counts as off.
        QCOMPARE(setting("SoundEffect"), stored);
    }

    void typedNumbersActAsClicks() {
        // 26 exceeds the 25 tiles, so a warning box is shown once with style 48.
        QTest::keyClicks(&board(), QStringLiteral("26"));
        QCOMPARE(fake->messageBox.shown.size(), 1);
        QCOMPARE(fake->messageBox.shown[0].text,
                 QStringLiteral("Invalid tile ID!\r\nInput again..."));
        QCOMPARE(fake->messageBox.shown[0].style, 48);
        // After the error, "5" and Return select tile 5. "12" with Backspace leaves "1", and Enter
        // exchanges tiles 5 and 1, so Puzzle[5] is 1 after one move.
        QTest::keyClicks(&board(), QStringLiteral("5"));
        QTest::keyClick(&board(), Qt::Key_Return);
        QVERIFY(board().tile(5)->isSelected());
        QTest::keyClicks(&board(), QStringLiteral("12"));
        QTest::keyClick(&board(), Qt::Key_Backspace);
        QTest::keyClick(&board(), Qt::Key_Enter);
        QCOMPARE(s.Puzzle[5], qint16(1));
        QCOMPARE(s.Moves, 1);
    }

    void completeCommand_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << mb::No;
        QTest::newRow("Yes") << mb::Yes;
    }
    void completeCommand() {
        QFETCH(int, answer);
        // The queued answer is what the confirmation box returns.
        fake->messageBox.answers = {answer};
        board().mnuComplete->trigger();
        const auto& box = fake->messageBox.shown;
        QCOMPARE(box[0].text,
                 QStringLiteral("You will loss the chance to win the prize!\r\n\r\nGo ahead?"));
        QCOMPARE(box[0].style, 52);
        // Answering No leaves CompleteHelp FALSE, keeps the menu enabled and makes no move.
        if (answer == mb::No) {
            QCOMPARE(setting("CompleteHelp"), QStringLiteral("FALSE"));
            QVERIFY(board().mnuComplete->isEnabled());
            QCOMPARE(s.Moves, 0);
            return;
        }
        QCOMPARE(setting("CompleteHelp"), QStringLiteral("TRUE"));
        QVERIFY(!board().mnuComplete->isEnabled());
        // Answering Yes solves the board in 22 moves with 50 sounds and ends with a "Done" box. No
        // congratulation form follows because help was used.
        QCOMPARE(s.Moves, 22);
        QCOMPARE(panels()[2], QStringLiteral("25/25"));
        QCOMPARE(fake->sound.calls.size(), 50);
        QCOMPARE(box.last().text, QStringLiteral("Done"));
        QCOMPARE(box.last().style, 64);
        QCOMPARE(box.last().title, QStringLiteral("Complete the game"));
        QVERIFY(!forms->congratulation());
        for (int i = 1; i <= 25; ++i)
            QVERIFY(!board().tile(i)->isSelected());
    }

    void restReminder() {
        // One second short of an hour. The tick reaches 3600 and raises the reminder, and the time
        // the box stands open is added on top.
        s.Duration = 3599;
        // The box holds the tick; the seconds it stands open count as played,
        // measured on a monotonic clock (at least the time slept here).
        fake->messageBox.whileOpen = [] { QThread::msleep(1500); };
        board().Timer1_Timer();
        QVERIFY2(s.Duration >= 3602, qPrintable(QString::number(s.Duration)));
        QCOMPARE(board().restWarnings(), 1);
        QCOMPARE(fake->messageBox.shown.size(), 1);
        QCOMPARE(fake->messageBox.shown[0].title, QStringLiteral("Warning"));
        QCOMPARE(fake->messageBox.shown[0].style, 48);
        QCOMPARE(
            fake->messageBox.shown[0].text,
            QStringLiteral("You have played this game for  1 hour.\r\nYou should take a rest!!!"));
        // 3600 seconds shown in minutes.
        QCOMPARE(panels()[0], QStringLiteral("60 min"));
    }

    void closeSequence_data() {
        QTest::addColumn<bool>("viaExit");
        QTest::addColumn<bool>("soundOn");
        QTest::newRow("close box, sound on") << false << true;
        QTest::newRow("Exit, sound on") << true << true;
        QTest::newRow("Exit, sound off") << true << false;
    }
    void closeSequence() {
        QFETCH(bool, viaExit);
        QFETCH(bool, soundOn);
        const QPointer<MDIForm1> window = &frame();
        if (!soundOn)
            board().mnuSoundEffect->trigger();
        clickTile(1);
        clickTile(2);
        // A known duration and a cleared sound log make the saved value and the closing sound
        // checkable by themselves.
        s.Duration = 75;
        fake->sound.calls.clear();
        forms->showAbout();
        if (viaExit)
            board().mnuExit->trigger();
        else
            frame().close();
        QCOMPARE(fake->sound.files(), soundOn ? QStringList{"Tada.wav"} : QStringList{});
        if (soundOn)
            QCOMPARE(fake->sound.calls[0].mode, Sound::Mode::Sync);
        // After exchanging tiles 1 and 2, cell 1 holds 2 and cell 2 holds 1. Each cell is stored
        // as text.
        QCOMPARE(setting("Puzzle1"), QStringLiteral("2"));
        QCOMPARE(setting("Puzzle2"), QStringLiteral("1"));
        QCOMPARE(setting("Moves"), QStringLiteral("1"));
        QCOMPARE(setting("Duration"), QStringLiteral("75"));
        QCOMPARE(setting("SoundEffect"),
                 soundOn ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        // The frame is unloaded (destroyed once control is back in the event
        // loop) and lays out nothing more.
        QVERIFY(window && window->LayoutBusy);
        QVERIFY(!window->isVisible());
        QVERIFY(!forms->mainWindowIfLoaded());
        QVERIFY(!forms->about());
        // Exactly one program end on each path, and no box is shown.
        QCOMPARE(programEnds, 1);
        QCOMPARE(fake->messageBox.shown.size(), 0);
    }

    void failedSaveIsToldOnceBeforeTheWindowsGo() {
        clickTile(1);
        clickTile(2);
        // From here on the store cannot even be opened: its folder is a file.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath(QStringLiteral("blocker/hive.sqlite3"));
        s.useHive(std::make_unique<Hive>(path));
        bool windowsUp = false;
        // Runs while the failure box stands and records whether the main window still exists,
        // which proves the notice comes before the windows close.
        fake->messageBox.whileOpen = [&] { windowsUp = forms->mainWindowIfLoaded() != nullptr; };
        board().mnuExit->trigger();
        QCOMPARE(fake->messageBox.shown.size(), 1);
        QCOMPARE(fake->messageBox.shown[0].style, 16);
        QCOMPARE(fake->messageBox.shown[0].text,
                 saveFailedNotice(path, QStringLiteral("unable to open database file")));
        QVERIFY(windowsUp);
        QCOMPARE(programEnds, 1);
    }

    void repairedArrangementIsToldOnce() {
        forms.reset();
        // With cell 1 stored as tile 2, the load has to repair the arrangement. The asserts below
        // show tile 1 on cell 2 and tile 2 on cell 1.
        s.settings->WriteSetting(QStringLiteral("Puzzle1"), QStringLiteral("2"));
        loadWindows();
        QCOMPARE(fake->messageBox.shown.size(), 1);
        QCOMPARE(fake->messageBox.shown[0].text, repairedArrangementText());
        QCOMPARE(fake->messageBox.shown[0].style, 48);
        QCOMPARE(board().tile(1)->geometry().topLeft(), QPoint(13 + 53, 13)); // cell 2
        QCOMPARE(board().tile(2)->geometry().topLeft(), QPoint(13, 13));      // the free cell 1
    }

    void edgeMarksAreDrawnOnlyWhenChosen_data() {
        // An empty value means the row stores nothing at all.
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<bool>("marks");
        QTest::newRow("never chosen") << QString() << false;
        QTest::newRow("on") << "TRUE" << true;
        QTest::newRow("off") << "FALSE" << false;
        QTest::newRow("other text") << "yes" << false;
    }
    void edgeMarksAreDrawnOnlyWhenChosen() {
        QFETCH(QString, stored);
        QFETCH(bool, marks);
        forms.reset();
        if (!stored.isEmpty()) {
            // The value is written and committed as REG_SZ under the preferences key before the
            // forms are built, so their first read sees it.
            HiveSession session(*s.hive, HiveSession::Write);
            session.createKey(kPreferencesKey);
            session.setValue(kPreferencesKey, QStringLiteral("EdgeMarks"),
                             {REG_SZ, slotBytes(stored, 0)});
            session.commit();
        }
        forms = std::make_unique<Forms>(s, fake->platform);
        frame();
        QCOMPARE(tilesMarked(), marks ? 25 : 0);
        // The edition's values are the game's alone.
        HiveSession session(*s.hive, HiveSession::Read);
        // Reading the preference must leave the edition key without an EdgeMarks value.
        QVERIFY(!session.value(s.settings->editionKey(), QStringLiteral("EdgeMarks")));
    }

    // The check mark and the tiles show the preferences as they are now, whoever
    // changed them.
    void menuAndTilesFollowThePreferences() {
        QVERIFY(board().mnuSoundEffect->isChecked());
        // chooseSound returns an empty string on success. The check mark follows without any menu
        // trigger.
        QCOMPARE(s.preferences.chooseSound(*s.settings, false), QString());
        QVERIFY(!board().mnuSoundEffect->isChecked());
        QCOMPARE(tilesMarked(), 0);
        // Both stores are changed behind the board's back; load() then pulls the changes in, and
        // the menu and tiles follow.
        s.settings->WriteSetting(QStringLiteral("SoundEffect"), QStringLiteral("TRUE"));
        QCOMPARE(preference::EdgeMarks.write(*s.hive, true), QString());
        s.preferences.load(*s.settings);
        QVERIFY(board().mnuSoundEffect->isChecked());
        QCOMPARE(tilesMarked(), 25);
    }

    void boardIsATableOfNamedTiles() {
        // Clicking 2 and then 19 exchanges them. Clicking 7 leaves only tile 7 selected.
        clickTile(2);
        clickTile(19);
        clickTile(7);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&board());
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Board"));
        QCOMPARE(table->tableInterface()->rowCount(), 5);
        QCOMPARE(table->tableInterface()->columnCount(), 5);
        QCOMPARE(table->childCount(), 25);
        for (int cell = 1; cell <= 25; ++cell) {
            // Every cell holds its own tile, except cells 2 and 19, which hold each other's.
            const int tile = cell == 2 ? 19 : cell == 19 ? 2 : cell;
            QAccessibleInterface* item = table->child(cell - 1);
            QVERIFY(item && item->tableCellInterface());
            QCOMPARE(item->object(), board().tile(tile));
            // Row is (cell-1)/5 and column is (cell-1)%5. For example, cell 7 gives row 1, column
            // 1 and child index 6.
            QCOMPARE(item, table->tableInterface()->cellAt((cell - 1) / 5, (cell - 1) % 5));
            QCOMPARE(table->indexOfChild(item), cell - 1);
            QCOMPARE(item->parent(), table);
            QCOMPARE(item->role(), QAccessible::Cell);
            QCOMPARE(item->text(QAccessible::Name), tileAccessibleName(tile, cell));
            QCOMPARE(item->text(QAccessible::Description), tileHomeText(tile, cell));
            QCOMPARE(item->tableCellInterface()->rowIndex(), (cell - 1) / 5);
            QCOMPARE(item->tableCellInterface()->columnIndex(), (cell - 1) % 5);
            QCOMPARE(item->state().selected, tile == 7);
            QCOMPARE(board().tile(tile)->toolTip(), tileToolTip(tile));
        }
        // Only the cell holding tile 7 is reported as selected.
        QCOMPARE(table->tableInterface()->selectedCells(),
                 QList<QAccessibleInterface*>{table->child(6)});
        QCOMPARE(table->child(1)->text(QAccessible::Name),
                 QStringLiteral(
                     "Tile 19, on cell 2: top brown, right lavender, bottom navy, left teal"));
    }

    void exchangeRenamesTilesAndTellsAssistiveTechnology() {
        // As when a screen reader is listening: events are only raised then.
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        // Accessibility events are raised only while the platform accessibility is active.
        platform->setActive(true);
        accessibilityEvents().clear();
        QAccessible::UpdateHandler previous =
            QAccessible::installUpdateHandler(recordAccessibilityEvent);
        // Restores the previous handler and deactivates the platform even when a failing QCOMPARE
        // returns early, so later tests are not recorded.
        const auto restore = qScopeGuard([&] {
            QAccessible::installUpdateHandler(previous);
            platform->setActive(false);
        });
        // Tile 1 goes home to cell 5; tile 5 moves from one wrong cell to another.
        clickTile(1);
        QTest::keyClicks(&board(), QStringLiteral("5"));
        QTest::keyClick(&board(), Qt::Key_Return);
        QObject* one = board().tile(1);
        QObject* five = board().tile(5);
        // Tile 1 is selected and then deselected, and its name and description change. Tile 5 only
        // gets a name change because it is off its home cell both before and after.
        const QList<std::pair<QAccessible::Event, QObject*>> expected = {
            {QAccessible::StateChanged, one}, {QAccessible::StateChanged, one},
            {QAccessible::NameChanged, one},  {QAccessible::DescriptionChanged, one},
            {QAccessible::NameChanged, five},
        };
        // Events of other objects are dropped. The comparison that follows depends on order, so
        // the sequence matters.
        QList<std::pair<QAccessible::Event, QObject*>> tiles;
        for (const auto& e : accessibilityEvents())
            if (e.second == one || e.second == five)
                tiles.append(e);
        QCOMPARE(tiles, expected);
        QAccessibleInterface* home = QAccessible::queryAccessibleInterface(one);
        QCOMPARE(home->text(QAccessible::Name), tileAccessibleName(1, 5));
        QCOMPARE(home->text(QAccessible::Description), QStringLiteral("On its home cell"));
        QCOMPARE(QAccessible::queryAccessibleInterface(five)->text(QAccessible::Name),
                 tileAccessibleName(5, 1));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
