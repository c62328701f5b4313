#pragma once

#include "settings/GameState.h"
#include "settings/Startup.h"

namespace tintwork::test {

// A fresh first-run game on a hive in memory.
inline void resetGame(GameState& state, const QString& edition = QStringLiteral("Demo")) {
    state.N = 5;
    state.editionName = edition;
    state.StartTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    state.Moves = 0;
    state.Duration = 0;
    state.CorrectCount = 0;
    state.Puzzle.fill(0);
    state.useHive(Hive::inMemory());
    InitSettings(state, [] { return 123; });
    state.preferences.load(*state.settings);
}

// Puts every tile on its home cell except the two given, which are swapped.
template <class HomeCell> void nearlySolve(GameState& state, HomeCell home, int a, int b) {
    for (int i = 1; i <= state.tileCount(); ++i)
        state.Puzzle[i] = qint16(home(i));
    std::swap(state.Puzzle[a], state.Puzzle[b]);
}

} // namespace tintwork::test
