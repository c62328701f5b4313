#pragma once

#include <QString>

namespace tintwork {

// What a tile says about itself to a player who cannot tell its colours apart:
// read out by a screen reader and shown in its tooltip.

// "Tile 7, on cell 3: top navy, right red, bottom lime, left navy".
QString tileAccessibleName(int tile, int cell);
// Whether the tile stands on its home cell.
QString tileHomeText(int tile, int cell);
// The tile's four edge colours: "Top navy, right red, bottom lime, left navy".
QString tileToolTip(int tile);

} // namespace tintwork
