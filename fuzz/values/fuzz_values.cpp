// The stored values, as a player may edit them, through the board's and the
// counters' readers: Puzzle1..Puzzle25, Moves, Duration and the flags, one part of
// the input each (parts end at a line feed; the bytes go in as stored, NULs
// included). The arrangement comes out a permutation, the counters never negative,
// and a clock tick and a move never overflow them.

#include "GameChecks.h"
#include "game/GameClock.h"
#include "settings/EditionSettings.h"
#include "settings/Startup.h"

using namespace tintwork;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameState state;
    state.editionName = QStringLiteral("Demo");
    state.useHive(Hive::inMemory());
    startGame(state, QStringLiteral("Demo"), [] { return 3; });

    QStringList names;
    for (int tile = 1; tile <= state.tileCount(); ++tile)
        names.append(QStringLiteral("Puzzle%1").arg(tile));
    names << QStringLiteral("Moves") << QStringLiteral("Duration") << QStringLiteral("CompleteHelp")
          << QStringLiteral("SoundEffect");
    const QList<QByteArray> parts = fuzz::partsOf(fuzz::bytesOf(data, size), '\n', names.size());
    {
        HiveSession session(*state.hive, HiveSession::Write);
        for (qsizetype i = 0; i < parts.size(); ++i)
            session.setValue(editionKeyOf(state.editionName), names[i], {REG_SZ, parts[i]});
        session.commit();
    }

    loadGame(state, [] { return 3; });
    Board board(state);
    board.load(*state.settings);
    fuzz::expectWholeGame(board, state);
    const int correct = board.recountCorrect();
    fuzz::expect(correct >= 0 && correct <= board.tileCount(), "the correct tiles are counted");

    GameClock(state).tick();
    board.exchange(1, 2);
    fuzz::expect(state.Moves >= 0 && state.Duration >= 0, "counters never overflow");
    statusTexts(state);
    setting::CompleteHelp.read(*state.settings);
    setting::SoundEffect.read(*state.settings);
    fuzz::expect(board.save(*state.settings).isEmpty(), "the game is saved again");
    return 0;
}
