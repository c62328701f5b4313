#include "game/TileText.h"

#include "game/Board.h"
#include "game/TileArt.h"

namespace tintwork {

QString tileAccessibleName(int tile, int cell) {
    return QStringLiteral("Tile %1, on cell %2: %3")
        .arg(tile)
        .arg(cell)
        .arg(tileEdgeColourText(homeCell(tile)));
}

QString tileHomeText(int tile, int cell) {
    return cell == homeCell(tile) ? QStringLiteral("On its home cell")
                                  : QStringLiteral("Not on its home cell");
}

QString tileToolTip(int tile) {
    QString text = tileEdgeColourText(homeCell(tile));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace tintwork
