#pragma once

// The invariants of a loaded game, which the store's and the values' targets share.

#include "FuzzSupport.h"
#include "game/Board.h"

#include <algorithm>

namespace tintwork::fuzz {

inline void expectWholeGame(const Board& board, const GameState& state) {
    expect(state.Moves >= 0 && state.Duration >= 0, "counters are never negative");
    QList<int> cells;
    for (int tile = 1; tile <= board.tileCount(); ++tile)
        cells.append(board.cellOf(tile));
    std::sort(cells.begin(), cells.end());
    for (int cell = 1; cell <= board.tileCount(); ++cell)
        expect(cells[cell - 1] == cell, "the loaded arrangement is a permutation");
}

} // namespace tintwork::fuzz
