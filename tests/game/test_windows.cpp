// The board, the frame and the congratulation, driven in-process.
#include "campaign/CampaignRules.h"
#include "campaign/FrmCongratuation.h"
#include "game/Desktop.h"
#include "game/Layout.h"
#include "game/TileArt.h"
#include "game/TileText.h"
#include "game/TileView.h"
#include "settings/Startup.h"
#include "shell/MDIForm1.h"
#include "support/FakePlatform.h"
#include "support/GameFixture.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QtGui/private/qguiapplication_p.h>
#include <QtTest>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace tintwork;

// The accessibility events raised while a test runs: (event, object).
QList<std::pair<QAccessible::Event, QObject*>>& accessibilityEvents() {
    // A function-local static, so one list lasts across all test functions; the exchange test
    // clears it before recording.
    static QList<std::pair<QAccessible::Event, QObject*>> events;
    return events;
}

// Installed as the QAccessible update handler only inside the exchange test; every event type
// other than StateChanged is kept, and the test later keeps only the events for the tiles it
// checks.
void recordAccessibilityEvent(QAccessibleEvent* event) {
    QAccessible::Event type = event->type();
    // A selection shows as a state change of the selected state.
    if (type == QAccessible::StateChanged &&
        !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().selected)
        return;
    // The object pointer is only compared by identity later and is never dereferenced.
    accessibilityEvents().append({type, event->object()});
}

// Every test function gets a freshly reset game state, a new fake platform and new forms from
// init; the fake records sounds and message boxes and plays back scripted answers.
class TestWindows : public QObject {
    Q_OBJECT
    GameState& s = gameState();
    // Created before forms in init, and forms are given its platform; cleanup resets only forms,
    // so the fake is still there while the windows are torn down.
    std::unique_ptr<test::FakePlatform> fake;
    std::unique_ptr<Forms> forms;
    // programDir is set to this folder, and the failed-save test puts its store path inside it.
    QTemporaryDir dir;
    // Incremented by the forms' onProgramEnd callback; the close tests expect exactly 1.
    int programEnds = 0;

    Desktop& board() { return *forms->desktop(); }
    MDIForm1& frame() { return forms->mainWindow(); }
    // Reads back what the game stored, to check values written on close or at once by a menu
    // command.
    QString setting(const char* name) { return s.settings->ReadSetting(QString::fromLatin1(name)); }
    // A real mouse click through QTest, so the tile's own event handling runs rather than a direct
    // call.
    void clickTile(int id) { QTest::mouseClick(board().tile(id), Qt::LeftButton); }
    // Panels 1 to 3 are minutes played, moves and correct tiles, e.g. "0 min", "0 times", "1/25"
    // on a fresh game.
    QStringList panels() {
        return {frame().statusPanelText(1), frame().statusPanelText(2), frame().statusPanelText(3)};
    }
    // The player drags the frame's border: the window manager sizes the frame
    // while the button is held, then the button is let go. Returns when the
    // frame has seen the drag end and has been given the size it then asked for.
    void dragFrameTo(QSize size) {
        // With the fake pointer reporting the button held, the frame's sizer treats the resize as
        // a drag in progress.
        fake->pointer.held = true;
        frame().resize(size);
        // QTRY polls with event processing until the sizer has seen the resize.
        QTRY_VERIFY(frame().sizer()->dragging());
        fake->pointer.held = false;
        // Letting go ends the drag; the sizer then asks for its final size, which this wait and
        // the following processEvents let arrive.
        QTRY_VERIFY(!frame().sizer()->dragging());
        QCoreApplication::processEvents(); // the window system's answer
    }
    // Hidden actions drop out, and separators appear as "-", so the comparison reads like the menu
    // the player sees.
    QStringList visibleMenu() {
        QStringList captions;
        for (QAction* a : board().gameMenu()->actions())
            if (a->isVisible())
                captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return captions;
    }

private slots:
    // Runs before each test function.
    void init() {
        test::resetGame(s);
        s.programDir = dir.path();
        fake = std::make_unique<test::FakePlatform>();
        // Built after programDir is set, so the forms see this test's folder.
        forms = std::make_unique<Forms>(s, fake->platform);
        forms->onProgramEnd = [this] { ++programEnds; };
        programEnds = 0;
        // Called for its effect: it brings up the frame and the board before the test starts.
        frame();
    }
    // The forms go first, then pending deleteLater calls are carried out, so no widget from this
    // test survives into the next init.
    void cleanup() {
        forms.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void loadSetsUpFrameBoardAndStatus() {
        QCOMPARE(frame().windowTitle(), QStringLiteral("Tintwork - [Demo]"));
        // 15 twips per pixel: 4575 / 15 = 305 and 4500 / 15 = 300.
        QCOMPARE(frame().size(), QSize(305, 300)); // 4575 x 4500 twips
        QCOMPARE(board().size(), QSize(278, 213)); // 4175 x 3200 twips
        // Tiles are 53 x 40 pixels from a 13-pixel margin; tile 25 sits at row 4, column 4: (13 +
        // 212, 13 + 160) = (225, 173).
        QCOMPARE(board().tile(1)->geometry(), QRect(13, 13, 53, 40));
        QCOMPARE(board().tile(25)->geometry(), QRect(13 + 4 * 53, 13 + 4 * 40, 53, 40));
        QCOMPARE(panels(), (QStringList{"0 min", "0 times", "1/25"}));
        QVERIFY(!s.LayoutBusy);
        QVERIFY(board().soundOn());
        QCOMPARE(visibleMenu(), (QStringList{"&Complete the game", "&Sound Effect", "-",
                                             "&Online Help", "&About Tintwork", "-", "E&xit"}));
        QCOMPARE(board().mnuHelp->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(board().mnuExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    }

    // A second click on the selected tile only deselects it; no move is counted.
    void clicksSelectDeselectAndExchange() {
        clickTile(3);
        QVERIFY(board().tile(3)->isSelected());
        clickTile(3);
        QVERIFY(!board().tile(3)->isSelected());
        QCOMPARE(s.Moves, 0);
        // Two clicks on different tiles exchange them and count one move.
        clickTile(2);
        clickTile(19);
        QCOMPARE(s.Puzzle[2], qint16(19));
        QCOMPARE(s.Puzzle[19], qint16(2));
        QCOMPARE(board().tile(2)->geometry(), board().tile(2)->geometry());
        // Cell 19 is row (19 - 1) / 5 = 3, column (19 - 1) % 5 = 3, giving (172, 133).
        QCOMPARE(board().tile(2)->pos(), QPoint(13 + 3 * 53, 13 + 3 * 40));
        QCOMPARE(board().tile(19)->pos(), QPoint(13 + 53, 13));
        QVERIFY(!board().tile(2)->isSelected());
        QCOMPARE(panels()[1], QStringLiteral("1 times"));
        // Each of the four clicks played Start.wav once, asynchronously.
        QCOMPARE(fake->sound.files(), QStringList(4, QStringLiteral("Start.wav")));
        QCOMPARE(fake->sound.calls[0].mode, Sound::Mode::Async);
    }

    // Each trigger toggles the effects and writes the setting straight away; while it is off a
    // click plays nothing.
    void soundSwitchGatesEffectsAndIsStoredAtOnce() {
        board().mnuSoundEffect->trigger();
        QCOMPARE(setting("SoundEffect"), QStringLiteral("FALSE"));
        clickTile(1);
        QVERIFY(fake->sound.calls.isEmpty());
        board().mnuSoundEffect->trigger();
        QCOMPARE(setting("SoundEffect"), QStringLiteral("TRUE"));
    }

    void typedNumbersActAsClicks() {
        // The typed digits form the tile id 26, which is above 25, so a warning is shown.
        QTest::keyClicks(&board(), QStringLiteral("26"));
        QCOMPARE(fake->messageBox.shown.size(), 1);
        QCOMPARE(fake->messageBox.shown[0].text,
                 QStringLiteral("Invalid tile ID!\r\nInput again..."));
        QCOMPARE(fake->messageBox.shown[0].style, 48);
        // After the warning the entry starts again: "5" plus Return selects tile 5.
        QTest::keyClicks(&board(), QStringLiteral("5"));
        QTest::keyClick(&board(), Qt::Key_Return);
        QVERIFY(board().tile(5)->isSelected());
        // Backspace drops the "2" from "12", and Enter, like Return, acts as a click on tile 1,
        // exchanging it with the selected tile 5.
        QTest::keyClicks(&board(), QStringLiteral("12"));
        QTest::keyClick(&board(), Qt::Key_Backspace);
        QTest::keyClick(&board(), Qt::Key_Enter);
        QCOMPARE(s.Puzzle[5], qint16(1));
        QCOMPARE(s.Moves, 1);
    }

    // The scripted answer to the confirmation box.
    void completeCommand_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << mb::No;
        QTest::newRow("Yes") << mb::Yes;
    }
    void completeCommand() {
        QFETCH(int, answer);
        fake->messageBox.answers = {answer};
        board().mnuComplete->trigger();
        const auto& box = fake->messageBox.shown;
        QCOMPARE(box[0].text,
                 QStringLiteral("You will loss the chance to win the prize!\r\n\r\nGo ahead?"));
        QCOMPARE(box[0].style, 52);
        // Declining is also stored, as FALSE, and the command stays available.
        if (answer == mb::No) {
            QCOMPARE(setting("CompleteHelp"), QStringLiteral("FALSE"));
            QVERIFY(board().mnuComplete->isEnabled());
            QCOMPARE(s.Moves, 0);
            return;
        }
        // Accepting stores TRUE, disables the command and solves the board in 22 exchanges; no
        // congratulation follows, and no tile is left selected.
        QCOMPARE(setting("CompleteHelp"), QStringLiteral("TRUE"));
        QVERIFY(!board().mnuComplete->isEnabled());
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

    void playerCompletionBringsCongratulationOnce() {
        // The board is set so that exchanging tiles 6 and 11 solves it; layoutBoard puts the tiles
        // where the changed state says.
        test::nearlySolve(s, homeCell, 6, 11);
        board().layoutBoard();
        clickTile(6);
        clickTile(11);
        QVERIFY(forms->congratulation());
        FrmCongratuation* first = forms->congratulation();
        // No only hides the dialog; the later completions below reuse that same object and leave
        // it hidden.
        first->CmdNo->click();
        QVERIFY(first->isHidden());
        clickTile(6);
        clickTile(11); // broken and rebuilt: the dialog is still loaded
        clickTile(6);
        clickTile(11);
        QCOMPARE(forms->congratulation(), first);
        QVERIFY(first->isHidden());
    }

    // Esc does nothing in the congratulation: it has no Cancel, and it stays
    // loaded until the board's unload.
    void escapeKeepsTheCongratulation() {
        // A non-Demo edition, so the dialog has its Yes button.
        s.editionName = QStringLiteral("Gold");
        forms->loadCongratulation();
        const QPointer<FrmCongratuation> dialog = forms->congratulation();
        // The dialog must be active before key clicks can reach it.
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Esc is sent first to the focused Yes button, then to the dialog itself; deferred deletes
        // are carried out after each, so a deleteLater would show as the QPointer going null.
        QTest::keyClick(dialog->CmdYes, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog);
        QCOMPARE(forms->congratulation(), dialog.data());
        QVERIFY(dialog->isVisible());
        // Esc does not open the entry form either.
        QVERIFY(!forms->entryForm());
    }

    // The edition check is case-sensitive: "demo" in lower case gets the full dialog with Yes and
    // No.
    void congratulationEditions_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("yesVisible");
        QTest::addColumn<QString>("noCaption");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("Demo") << "Demo" << false << "&Close"
                              << "developer at 'support@tintwork.example'.";
        QTest::newRow("demo is another edition") << "demo" << true << "&No"
                                                 << "Do you like to joint monthly campaign?";
        QTest::newRow("Gold") << "Gold" << true << "&No"
                              << "Do you like to joint monthly campaign?";
    }
    void congratulationEditions() {
        QFETCH(QString, edition);
        QFETCH(bool, yesVisible);
        QFETCH(QString, noCaption);
        QFETCH(QString, lastLine);
        s.editionName = edition;
        forms->loadCongratulation();
        FrmCongratuation* dialog = forms->congratulation();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Checking"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->CmdYes->isVisible(), yesVisible);
        QCOMPARE(dialog->CmdNo->text(), noCaption);
        // The text has four CRLF-separated lines; the third is not checked.
        const QStringList lines = congratulationText(edition).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("Congratuation."));
        QCOMPARE(lines[1], QStringLiteral("You have completed this set of Tintwork."));
        QCOMPARE(lines[3], lastLine);
        // Activation plays the applause and gives focus to Yes when it is shown, to the No/Close
        // button otherwise.
        QApplication::setActiveWindow(dialog);
        QTRY_VERIFY(fake->sound.files().contains(QStringLiteral("Applause.wav")));
        QCOMPARE(QApplication::focusWidget(), yesVisible ? dialog->CmdYes : dialog->CmdNo);
        forms->loadCongratulation(); // already loaded: nothing
        QCOMPARE(forms->congratulation(), dialog);
    }

    void restReminder() {
        // One second short of an hour, so a single tick reaches it.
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
        // More than 3600 seconds shows as whole minutes: "60 min".
        QCOMPARE(panels()[0], QStringLiteral("60 min"));
    }

    // The close box and Exit must end the same way; the sound-off row checks that nothing is
    // played.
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
        if (!soundOn)
            board().mnuSoundEffect->trigger();
        // One exchange, so the stored values differ from a fresh game: Puzzle1 = 2, Puzzle2 = 1,
        // Moves = 1.
        clickTile(1);
        clickTile(2);
        s.Duration = 75;
        // Cleared so that only the sounds of closing are compared.
        fake->sound.calls.clear();
        // An open About box, to check that it goes with the frame.
        forms->showAbout();
        if (viaExit)
            board().mnuExit->trigger();
        else
            frame().close();
        // Tada.wav plays synchronously, so it finishes before the windows go.
        QCOMPARE(fake->sound.files(), soundOn ? QStringList{"Tada.wav"} : QStringList{});
        if (soundOn)
            QCOMPARE(fake->sound.calls[0].mode, Sound::Mode::Sync);
        QCOMPARE(setting("Puzzle1"), QStringLiteral("2"));
        QCOMPARE(setting("Puzzle2"), QStringLiteral("1"));
        QCOMPARE(setting("Moves"), QStringLiteral("1"));
        QCOMPARE(setting("Duration"), QStringLiteral("75"));
        QCOMPARE(setting("SoundEffect"),
                 soundOn ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        // Closing leaves LayoutBusy set, where load leaves it clear.
        QVERIFY(s.LayoutBusy);
        QVERIFY(!forms->mainWindowIfLoaded());
        QVERIFY(!forms->about());
        // The program ends exactly once whichever way it was closed, and no message box appears.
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
        // Runs while the error box is open and records whether the main window is still loaded
        // then.
        fake->messageBox.whileOpen = [&] { windowsUp = forms->mainWindowIfLoaded() != nullptr; };
        board().mnuExit->trigger();
        QCOMPARE(fake->messageBox.shown.size(), 1);
        QCOMPARE(fake->messageBox.shown[0].style, 16);
        QCOMPARE(fake->messageBox.shown[0].text,
                 saveFailedNotice(path, QStringLiteral("unable to open database file")));
        QVERIFY(windowsUp);
        QCOMPARE(programEnds, 1);
    }

    // The stored Puzzle1 is changed before the forms are rebuilt, so loading must repair the
    // arrangement and say so once.
    void repairedArrangementIsToldOnce() {
        forms.reset();
        s.settings->WriteSetting(QStringLiteral("Puzzle1"), QStringLiteral("2"));
        forms = std::make_unique<Forms>(s, fake->platform);
        frame();
        QCOMPARE(fake->messageBox.shown.size(), 1);
        QCOMPARE(fake->messageBox.shown[0].text, repairedArrangementText());
        QCOMPARE(fake->messageBox.shown[0].style, 48);
        // After the repair, tile 1 is on cell 2 and tile 2 on cell 1.
        QCOMPARE(board().tile(1)->geometry().topLeft(), QPoint(13 + 53, 13)); // cell 2
        QCOMPARE(board().tile(2)->geometry().topLeft(), QPoint(13, 13));      // the free cell 1
    }

    // Only the exact text TRUE turns the marks on; nothing stored, FALSE, or any other text leaves
    // them off.
    void edgeMarksAreDrawnOnlyWhenChosen_data() {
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
            // Written into the preferences key before the forms are rebuilt, so the load reads it.
            HiveSession session(*s.hive, HiveSession::Write);
            session.createKey(kPreferencesKey);
            session.setValue(kPreferencesKey, QStringLiteral("EdgeMarks"),
                             {REG_SZ, slotBytes(stored, 0)});
            session.commit();
        }
        forms = std::make_unique<Forms>(s, fake->platform);
        frame();
        for (int id = 1; id <= 25; ++id) {
            // The middle of the top edge: its flat colour, or a mark on it.
            const QImage face = board().tile(id)->grab().toImage();
            // A tile's colours are those of its home cell, wherever it lies now.
            const QRgb fill = tileEdgeColours(homeCell(id))[EdgeTop].rgb();
            bool marked = false;
            for (int y = face.height() * 8 / 100; y <= face.height() * 22 / 100; ++y)
                for (int x = face.width() * 40 / 100; x <= face.width() * 60 / 100; ++x)
                    marked = marked || face.pixel(x, y) != fill;
            QVERIFY2(marked == marks, qPrintable(QStringLiteral("tile %1").arg(id)));
        }
        // The edition's values are the game's alone.
        HiveSession session(*s.hive, HiveSession::Read);
        // The preference must live only under kPreferencesKey, never under the edition's key.
        QVERIFY(!session.value(s.settings->editionKey(), QStringLiteral("EdgeMarks")));
    }

    // Swapping tiles 2 and 19 and then selecting 7 checks that the table's children follow cells,
    // not tiles.
    void boardIsATableOfNamedTiles() {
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
            // Tile n lies on cell n except for the swapped pair.
            const int tile = cell == 2 ? 19 : cell == 19 ? 2 : cell;
            QAccessibleInterface* item = table->child(cell - 1);
            QVERIFY(item && item->tableCellInterface());
            QCOMPARE(item->object(), board().tile(tile));
            // Child index cell - 1 maps to row (cell - 1) / 5 and column (cell - 1) % 5; for
            // example, cell 7 is row 1, column 1.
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
        // Tile 7 is on cell 7, so the only selected cell is child 6.
        QCOMPARE(table->tableInterface()->selectedCells(),
                 QList<QAccessibleInterface*>{table->child(6)});
        // Child 1 is cell 2, which now holds tile 19.
        QCOMPARE(table->child(1)->text(QAccessible::Name),
                 QStringLiteral(
                     "Tile 19, on cell 2: top brown, right lavender, bottom navy, left teal"));
    }

    void statusPanelsAreNamedWithTheirTextsAsValues() {
        clickTile(1);
        clickTile(25);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&frame());
        QStringList read;
        // Held in a std::function so the lambda can call itself on nested children; each static
        // text that has a text interface is read as name, value and full text.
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
        // The exchange of tiles 1 and 25 counts as one move.
        QCOMPARE(read, (QStringList{"Minutes played=0 min=0 min", "Moves=1 times=1 times",
                                    "Correct tiles=1/25=1/25"}));
    }

    // The update handler is replaced and the platform switched on only for this test; the scope
    // guard undoes both even when a check returns early.
    void exchangeRenamesTilesAndTellsAssistiveTechnology() {
        // As when a screen reader is listening: events are only raised then.
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        accessibilityEvents().clear();
        QAccessible::UpdateHandler previous =
            QAccessible::installUpdateHandler(recordAccessibilityEvent);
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
        // Tile 1 is selected and then deselected (two state changes), then renamed and
        // redescribed; tile 5 is only renamed, since it was never selected and stays away from
        // home. Order matters.
        const QList<std::pair<QAccessible::Event, QObject*>> expected = {
            {QAccessible::StateChanged, one}, {QAccessible::StateChanged, one},
            {QAccessible::NameChanged, one},  {QAccessible::DescriptionChanged, one},
            {QAccessible::NameChanged, five},
        };
        QList<std::pair<QAccessible::Event, QObject*>> tiles;
        // Events for other objects, such as the board or the panels, are left out.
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

    // Tile 3 is selected before the drag, and the second click still completes the exchange at the
    // new tile size.
    void resizeBetweenTheTwoClicksOfAnExchange() {
        clickTile(3);
        dragFrameTo(QSize(2 * frame().width(), frame().height()));
        // Doubling the width makes the frame taller as well.
        QVERIFY(frame().height() > 300);
        clickTile(4);
        const layout::TileSize tile{s.TileWidth, s.TileHeight};
        // Tile sizes are in twips; 795 is the smallest tile width, since 795 / 15 = 53 pixels.
        QVERIFY(tile.width > 795);
        QCOMPARE(board().tile(3)->geometry(), layout::tileRectPixels(4, 5, tile));
        QCOMPARE(board().tile(4)->geometry(), layout::tileRectPixels(3, 5, tile));
    }

    void resizeScalesTilesAndKeepsThemOnTheirCells() {
        clickTile(1);
        clickTile(25);
        // 8600 / 15 = 573 pixels = 8595 twips; (8595 - 600) / 5 = 1599; height Int(0.75 * 1599) =
        // 1199; frame height 7495 / 15 rounds to 500.
        dragFrameTo(QSize(8600 / 15, frame().height())); // width-driven
        QCOMPARE(frame().height(), qRound((5 * 1199 + 1500) / 15.0));
        QCOMPARE(s.TileWidth, 1599.f); // Int((8595 - 600) / 5)
        QCOMPARE(s.TileHeight, 1199.f);
        // Tile 1 lies on cell 25 after the exchange and is placed at the new size.
        QCOMPARE(board().tile(1)->geometry(), layout::tileRectPixels(25, 5, {1599, 1199}));
        // The window manager keeps the frame from getting smaller than the smallest.
        QCOMPARE(frame().minimumSize(), QSize(305, 300));
        // Dragging back to the minimum restores the loaded tile width and 53 x 40 tiles.
        dragFrameTo(QSize(305, 300));
        QCOMPARE(s.TileWidth, 795.f);
        QCOMPARE(frame().size(), QSize(305, 300));
        QCOMPARE(board().tile(25)->size(), QSize(53, 40));
    }

    // A size the window manager sets by itself (a tiling one, or one that keeps
    // its own size instead of the rule's) is kept, whichever extent it changes:
    // the board is laid out as large as it fits, the rest the board's green.
    void sizesTheWindowManagerSetsAreKept() {
        // Resized without the button held, so this is no drag and the size is kept as given.
        frame().resize(700, 400);
        QTRY_COMPARE(frame().size(), QSize(700, 400));
        QVERIFY(!frame().sizer()->dragging());
        QCoreApplication::processEvents();
        QCOMPARE(frame().size(), QSize(700, 400));
        // 400 px = 6000 twips gives a tile height of 900 and a width of 900 / 0.75 = 1200; 700 px
        // would allow (10500 - 600) / 5 = 1980, so the height decides.
        QCOMPARE(s.TileHeight, 900.f); // Int((6000 - 1500) / 5): the height limits
        QCOMPARE(s.TileWidth, 1200.f);
        // The board's container must fit inside the MDI area; the green background fills the rest.
        const QRect area = frame().centralWidget()->rect();
        QVERIFY(area.contains(board().parentWidget()->geometry()));
        QCOMPARE(qobject_cast<QMdiArea*>(frame().centralWidget())->background().color(),
                 QColor(0, 128, 0));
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
        // The drag first gives the frame a normal size that differs from the loaded one, so
        // restoring to it means something.
        dragFrameTo(QSize(400, 300));
        QVERIFY(frame().height() > 300);
        const QSize normal = frame().size();
        const float tileWidth = s.TileWidth;
        frame().setWindowState(state);
        // QTRY, since the window manager applies the state change in its own time.
        QTRY_VERIFY(frame().size().width() > normal.width());
        QVERIFY(s.TileWidth > tileWidth);
        QVERIFY(frame().centralWidget()->rect().contains(board().parentWidget()->geometry()));
        frame().setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(frame().size(), normal);
        QCOMPARE(s.TileWidth, tileWidth);
    }

    // Whatever had the keys before (here the menu bar, as after Esc out of a
    // menu), the board has them again when the frame becomes active.
    void activatingTheFrameGivesTheBoardTheKeys() {
        frame().show();
        QApplication::setActiveWindow(&frame());
        frame().menuBar()->setFocus();
        QCOMPARE(QApplication::focusWidget(), frame().menuBar());
        // Another window takes the activation, and then the frame gets it back.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(&frame());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&board()));
    }

    // Wider than the rule lets the frame be on this screen: the largest frame
    // of the same (width-driven) rule that fits, moved onto the screen.
    void resizeBeyondTheScreenFitsTheFrameOnIt() {
        const QRect area = frame().screen()->availableGeometry();
        // Placed near the bottom-right corner so the wide drag runs off the screen.
        frame().move(area.right() - 100, area.bottom() - 100);
        dragFrameTo(QSize(area.width() + 200, frame().height()));
        QVERIFY2(area.contains(frame().frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(frame().x())
                                                                        .arg(frame().y())
                                                                        .arg(frame().width())
                                                                        .arg(frame().height())));
        // The width-driven rule: the tile width comes from the frame width in twips, and the frame
        // height from 5 tile heights plus 1500.
        QCOMPARE(s.TileWidth, std::floor((layout::toTwips(frame().width()) - 600) / 5));
        QCOMPARE(frame().height(), layout::toPixels(5 * s.TileHeight + 1500));
        // One pixel wider would be too tall or too wide.
        const QSize room = area.size() - (frame().frameGeometry().size() - frame().size());
        const float wider = std::floor((layout::toTwips(frame().width() + 1) - 600) / 5);
        // Proves the chosen size is the largest that fits: one more pixel would break the height
        // or the width.
        QVERIFY(layout::toPixels(5 * std::floor(0.75f * wider) + 1500) > room.height() ||
                frame().width() + 1 > room.width());
    }
};

// A full QApplication, since windows, focus and accessibility need a GUI.
QTEST_MAIN(TestWindows)
#include "test_windows.moc"
