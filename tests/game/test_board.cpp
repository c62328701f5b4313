/*
 * Tests the 25-tile exchange puzzle end to end without windows. Board keeps the arrangement in
 * GameState and loads, repairs and saves it through the settings. BoardPlay turns clicks and typed
 * keys into selections and exchanges, and runs the complete command. GameClock counts played
 * seconds and issues rest reminders. Each test starts from init, which resets the shared GameState
 * and rebuilds Board and BoardPlay over it, so no test sees another's moves or settings.
 */
#include "game/Board.h"
#include "game/GameClock.h"
#include "support/GameFixture.h"

#include <QtTest>

using namespace tintwork;

class TestBoard : public QObject {
    Q_OBJECT
    GameState s;
    // Recreated in each init; play is built from *board, so board has to be made first.
    std::unique_ptr<Board> board;
    std::unique_ptr<BoardPlay> play;

    // load fills s.Puzzle from the settings and recountCorrect then refreshes s.CorrectCount from
    // it, so the two must run in this order before any check reads the count.
    void firstRunBoard() {
        board->load(*s.settings);
        board->recountCorrect();
    }

private slots:
    // resetGame runs before the objects are made, so they start from the reset state and the reset
    // settings.
    void init() {
        test::resetGame(s);
        board = std::make_unique<Board>(s);
        play = std::make_unique<BoardPlay>(*board, *s.settings);
        firstRunBoard();
    }

    // Twenty-five distinct cells with none equal to 0 prove that homeCell over tiles 1 to 25 is a
    // permutation of cells 1 to 25.
    void homeCellsArePermutationAndFirstRunHasOneCorrect() {
        QSet<int> cells;
        for (int i = 1; i <= 25; ++i)
            cells.insert(homeCell(i));
        QCOMPARE(cells.size(), 25);
        QVERIFY(!cells.contains(0));
        QCOMPARE(homeCell(2), 25);
        QCOMPARE(tileTag(19), QStringLiteral("PTQJ24"));
        QCOMPARE(s.CorrectCount, 1); // only tile 18 stands on its home cell
        QVERIFY(board->isCorrect(18));
    }

    // A second click on the selected tile deselects it and counts no move; clicking another tile
    // exchanges the two, counts one move and clears the selection.
    void selectDeselectExchange() {
        QCOMPARE(play->click(3).kind, ClickOutcome::Selected);
        QCOMPARE(play->SelectedTile, 3);
        QCOMPARE(play->click(3).kind, ClickOutcome::Deselected);
        QCOMPARE(play->SelectedTile, 0);
        QCOMPARE(s.Moves, 0);

        play->click(1);
        const ClickOutcome outcome = play->click(25);
        QCOMPARE(outcome.kind, ClickOutcome::Exchanged);
        // other names the tile selected before, so tile 1 now holds 25 and tile 25 holds 1.
        QCOMPARE(outcome.other, 1);
        QCOMPARE(s.Puzzle[1], qint16(25));
        QCOMPARE(s.Puzzle[25], qint16(1));
        QCOMPARE(s.Moves, 1);
        QCOMPARE(play->SelectedTile, 0);
    }

    // Enter clicks the typed tile: "05" gives 5, "12" then Backspace leaves 1, and "7" then
    // Backspace leaves nothing, so Enter clicks no tile. A second digit making more than 25 (26,
    // 30, 99) is refused; only the first refused key's index is recorded, and "9924E" shows typing
    // can still reach tile 24 after a refusal.
    void keyboardEntry_data() {
        QTest::addColumn<QString>("keys");   // digits, B = Backspace, E = Enter
        QTest::addColumn<int>("clicked");    // tile clicked by Enter, 0 for none
        QTest::addColumn<int>("rejectedAt"); // index of the refused key, -1 for none
        QTest::newRow("2 5 Enter") << "25E" << 25 << -1;
        QTest::newRow("2 6 refused") << "26E" << 0 << 1;
        QTest::newRow("3 0 refused") << "30E" << 0 << 1;
        QTest::newRow("0 5 Enter") << "05E" << 5 << -1;
        QTest::newRow("1 2 Backspace Enter") << "12BE" << 1 << -1;
        QTest::newRow("Backspace below 10") << "7BE" << 0 << -1;
        QTest::newRow("Enter alone") << "E" << 0 << -1;
        QTest::newRow("refused then typed again") << "9924E" << 24 << 1;
    }
    void keyboardEntry() {
        QFETCH(QString, keys);
        QFETCH(int, clicked);
        QFETCH(int, rejectedAt);
        int enterTile = 0;
        int refused = -1;
        for (int k = 0; k < keys.size(); ++k) {
            const QChar c = keys[k];
            // The letters stand for the ASCII codes keyPress takes, 8 for Backspace and 13 for
            // Enter; digits pass as their own character codes.
            const int ascii = c == u'B' ? 8 : c == u'E' ? 13 : c.unicode();
            const auto outcome = play->keyPress(ascii);
            if (outcome.kind == BoardPlay::KeyOutcome::Rejected && refused < 0)
                refused = k;
            if (outcome.kind == BoardPlay::KeyOutcome::Enter)
                enterTile = outcome.tile;
        }
        QCOMPARE(enterTile, clicked);
        QCOMPARE(refused, rejectedAt);
        // Every row ends with Enter and then TypedTileId is 0, so Enter clears the typed number
        // whether or not it clicked a tile.
        QCOMPARE(play->TypedTileId, 0);
    }

    // A mouse click discards half-typed digits, so the next Enter is ignored instead of clicking
    // tile 2.
    void clickDiscardsTypedDigits() {
        play->keyPress('2');
        play->click(4);
        QCOMPARE(play->TypedTileId, 0);
        QCOMPARE(play->keyPress(13).kind, BoardPlay::KeyOutcome::Ignored);
    }

    // CompleteHelp is compared exactly: only "FALSE" counts as unused, and "false" counts as used,
    // so no congratulation follows.
    void completionOnlyAfterExchangeAndWhileHelpUnused_data() {
        QTest::addColumn<QString>("completeHelp");
        QTest::addColumn<bool>("congratulate");
        QTest::newRow("help unused") << "FALSE" << true;
        QTest::newRow("help used") << "TRUE" << false;
        QTest::newRow("exact case") << "false" << false;
    }
    void completionOnlyAfterExchangeAndWhileHelpUnused() {
        QFETCH(QString, completeHelp);
        QFETCH(bool, congratulate);
        s.settings->WriteSetting(QStringLiteral("CompleteHelp"), completeHelp);
        test::nearlySolve(s, homeCell, 4, 9);
        // The arrangement was rewritten directly in s, so CorrectCount is refreshed before
        // clicking; the exchange of 4 and 9 brings it to 25.
        board->recountCorrect();
        QCOMPARE(play->click(4).congratulate, false); // a selection never completes
        const ClickOutcome outcome = play->click(9);
        QCOMPARE(s.CorrectCount, 25);
        QCOMPARE(outcome.congratulate, congratulate);
    }

    // The complete command asks before it gives the prize away, and only then.
    void completeCommandHelpUsedRule_data() {
        // The question is put only when the stored value is exactly "FALSE": yes stores "TRUE" and
        // proceeds, no leaves "FALSE" and stops. Any other value counts as used: no question, the
        // command proceeds, and "TRUE" is written back over it.
        QTest::addColumn<QString>("stored"); // CompleteHelp before the command
        QTest::addColumn<bool>("answer");    // the player's answer, when asked
        QTest::addColumn<bool>("asked");     // the prize-loss question was put
        QTest::addColumn<bool>("proceeds");  // the board may complete itself
        QTest::addColumn<QString>("after");  // CompleteHelp after the command
        QTest::newRow("unused, yes") << "FALSE" << true << true << true << "TRUE";
        QTest::newRow("unused, no") << "FALSE" << false << true << false << "FALSE";
        QTest::newRow("used already") << "TRUE" << false << false << true << "TRUE";
        QTest::newRow("other case counts as used") << "false" << false << false << true << "TRUE";
        QTest::newRow("damaged counts as used") << "X" << false << false << true << "TRUE";
    }
    void completeCommandHelpUsedRule() {
        QFETCH(QString, stored);
        QFETCH(bool, answer);
        s.settings->WriteSetting(QStringLiteral("CompleteHelp"), stored);
        bool asked = false;
        // The callback runs only when the question must be put, and its return value is the
        // player's answer.
        const bool proceeds = play->useCompleteHelp([&] {
                                      asked = true;
                                      return answer;
                                  })
                                  .go;
        QTEST(asked, "asked");
        QTEST(proceeds, "proceeds");
        QTEST(s.settings->ReadSetting(QStringLiteral("CompleteHelp")), "after");
    }

    // From the first-run board, with one tile correct, the command needs 22 exchanges, each
    // counted as a move, to reach 25 correct, and it leaves nothing selected.
    void completeCommandOnFirstRunBoardMakes22Exchanges() {
        int exchanges = 0;
        play->SelectedTile = 7; // a selection made before the command is overridden
        play->completeByClicks([&](int tile) {
            if (play->click(tile).kind == ClickOutcome::Exchanged)
                ++exchanges;
        });
        QCOMPARE(exchanges, 22);
        QCOMPARE(s.Moves, 22);
        QCOMPARE(board->recountCorrect(), 25);
        QCOMPARE(play->SelectedTile, 0);
    }

    void completeCommandOnSolvedBoardMovesNothing() {
        test::nearlySolve(s, homeCell, 1, 1);
        int clicks = 0;
        // Even on a solved board the command issues 50 clicks, twice the tile count, and none of
        // them exchanges, so Moves stays 0.
        play->completeByClicks([&](int tile) {
            ++clicks;
            play->click(tile);
        });
        QCOMPARE(clicks, 50);
        QCOMPARE(s.Moves, 0);
    }

    // Duration in seconds shows as whole minutes rounded down: 59 gives 0, 119 gives 1, 7260 gives
    // 121. The third panel shows the first-run board's one correct tile of 25.
    void statusTexts_data() {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("moves");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("start") << 0 << 0 << QStringList{"0 min", "0 times", "1/25"};
        QTest::newRow("59 s") << 59 << 1 << QStringList{"0 min", "1 times", "1/25"};
        QTest::newRow("119 s") << 119 << 14 << QStringList{"1 min", "14 times", "1/25"};
        QTest::newRow("hours") << 7260 << 123456 << QStringList{"121 min", "123456 times", "1/25"};
    }
    void statusTexts() {
        QFETCH(int, duration);
        QFETCH(int, moves);
        QFETCH(QStringList, texts);
        s.Duration = duration;
        s.Moves = moves;
        const auto panels = tintwork::statusTexts(s);
        QCOMPARE(QStringList(panels.begin(), panels.end()), texts);
    }

    // A warning comes at each full hour of Duration: from 3000, after 600 ticks (3600) and 3600
    // ticks later (7200). The text counts warnings from this clock, not hours played, so from 7000
    // the first warning at 7200 still reads 1 hour.
    void restWarnings_data() {
        QTest::addColumn<int>("startDuration");
        QTest::addColumn<QList<int>>("warnAfterTicks");
        QTest::newRow("from 3000") << 3000 << QList<int>{600, 4200};
        QTest::newRow("200 s short of two hours") << 7000 << QList<int>{200, 3800};
        QTest::newRow("from 0") << 0 << QList<int>{3600, 7200};
    }
    void restWarnings() {
        QFETCH(int, startDuration);
        QFETCH(QList<int>, warnAfterTicks);
        s.Duration = startDuration;
        GameClock clock(s);
        QList<int> warnedAt;
        QStringList texts;
        for (int tick = 1; tick <= 8000; ++tick)
            if (clock.tick()) {
                warnedAt.append(tick);
                texts.append(clock.nextRestWarning());
            }
        QCOMPARE(warnedAt.mid(0, 2), warnAfterTicks);
        QCOMPARE(texts[0], QStringLiteral("You have played this game for  1 hour.\r\n"
                                          "You should take a rest!!!"));
        QCOMPARE(texts[1], QStringLiteral("You have played this game for  2 hours.\r\n"
                                          "You should take a rest!!!"));
    }

    void secondsWithoutTicksCountAsPlayed() {
        s.Duration = 3598;
        GameClock clock(s);
        // countSeconds adds seconds without warning; the hour passed inside it is not caught up,
        // so the tick to 3604 gives no warning and RestWarnings stays 0.
        clock.countSeconds(5); // a reminder's box stood open across the hour
        QCOMPARE(s.Duration, 3603);
        QVERIFY(!clock.tick());
        QCOMPARE(clock.RestWarnings, 0);
    }

    // Entries that are empty, not a number, out of range or repeated get the free cells in
    // ascending order; the first of a repeated value keeps it. A leading space is accepted, but
    // "+2" is not, since it got cell 3 while the plain "2" kept 2.
    void arrangementRepair_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QList<int>>("cells");
        QTest::newRow("valid permutation kept")
            << QStringList{"3", "1", "2", "4"} << QList<int>{3, 1, 2, 4};
        QTest::newRow("missing and not a number")
            << QStringList{"", "x", "1", "2"} << QList<int>{3, 4, 1, 2};
        QTest::newRow("out of range")
            << QStringList{"0", "17", "-2", "4"} << QList<int>{1, 2, 3, 4};
        QTest::newRow("repeated: the first keeps it")
            << QStringList{"2", "2", "2", "1"} << QList<int>{2, 3, 4, 1};
        QTest::newRow("spaces and signs")
            << QStringList{" 1", "+2", "2", "4.0"} << QList<int>{1, 3, 2, 4};
    }
    void arrangementRepair() {
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, cells);
        const std::vector<int> repaired = repairArrangement(stored);
        // Index 0 of the repaired vector is unused, so the comparison starts at begin() + 1.
        QCOMPARE(QList<int>(repaired.begin() + 1, repaired.end()), cells);
    }

    // Spaces around a valid number are no damage: load returns false, meaning nothing was
    // repaired, and tile 3 keeps cell 3.
    void soundArrangementIsNoRepair() {
        s.settings->WriteSetting(QStringLiteral("Puzzle3"), QStringLiteral(" 3 "));
        QVERIFY(!board->load(*s.settings));
        QCOMPARE(s.Puzzle[3], qint16(3));
    }

    // Both counters saturate: three exchanges and ticks from one below the qint32 maximum leave
    // them at the maximum, and no rest reminder comes there.
    void countersStopAtTheirLargestValue() {
        s.Moves = std::numeric_limits<qint32>::max() - 1;
        s.Duration = std::numeric_limits<qint32>::max() - 1;
        GameClock clock(s);
        for (int i = 0; i < 3; ++i) {
            board->exchange(1, 2);
            QVERIFY(!clock.tick()); // no rest reminder at the limit either
        }
        QCOMPARE(s.Moves, std::numeric_limits<qint32>::max());
        QCOMPARE(s.Duration, std::numeric_limits<qint32>::max());
        QCOMPARE(tintwork::statusTexts(s)[1], QStringLiteral("2147483647 times"));
    }

    // Setting tile 1 to cell 2 leaves tile 2 a repeat, so tile 2 takes the first free cell, 1;
    // "junk" for tile 7 is repaired as well.
    void loadRepairsStoreAndSaveWritesBack() {
        s.settings->WriteSetting(QStringLiteral("Puzzle1"), QStringLiteral("2"));
        s.settings->WriteSetting(QStringLiteral("Puzzle7"), QStringLiteral("junk"));
        QVERIFY(board->load(*s.settings)); // told as a repair
        QSet<int> cells;
        for (int i = 1; i <= 25; ++i)
            cells.insert(s.Puzzle[i]);
        QCOMPARE(cells.size(), 25);
        QCOMPARE(s.Puzzle[1], qint16(2));
        QCOMPARE(s.Puzzle[2], qint16(1)); // tile 2's cell was taken: the first free cell
        s.Moves = 3;
        s.Duration = 61;
        // save returns an empty QString here and writes the repaired arrangement and both counters
        // back as decimal text.
        QCOMPARE(board->save(*s.settings), QString());
        QCOMPARE(s.settings->ReadSetting(QStringLiteral("Puzzle2")), QStringLiteral("1"));
        QCOMPARE(s.settings->ReadSetting(QStringLiteral("Moves")), QStringLiteral("3"));
        QCOMPARE(s.settings->ReadSetting(QStringLiteral("Duration")), QStringLiteral("61"));
    }
};

QTEST_GUILESS_MAIN(TestBoard)
#include "test_board.moc"
