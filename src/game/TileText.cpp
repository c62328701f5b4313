#include "game/TileText.h"

#include "game/Board.h"
#include "game/TileArt.h"

#include <QStringList>

#include <array>

namespace tintwork {

namespace {

// The plain name of an edge's colour; "grey" for a cell outside the picture.
QString colourName(const QColor& colour) {
    if (const TileColour* row = findTileColour(colour))
        return QString::fromLatin1(row->name);
    return QStringLiteral("grey");
}

// The four edge colours of a tile that belongs on homeCell, by name, in the
// order top, right, bottom, left: "top navy, right red, bottom lime, left navy".
QString edgeColourText(int homeCell) {
    static constexpr std::array<const char*, 4> kEdgeNames{"top", "right", "bottom", "left"};
    const EdgeColours edges = tileEdgeColours(homeCell);
    QStringList parts;
    for (int edge = EdgeTop; edge <= EdgeLeft; ++edge)
        parts.append(QString::fromLatin1(kEdgeNames[edge]) + u' ' + colourName(edges[edge]));
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString tileAccessibleName(int tile, int cell) {
    return QStringLiteral("Tile %1, on cell %2: %3")
        .arg(tile)
        .arg(cell)
        .arg(edgeColourText(homeCell(tile)));
}

QString tileHomeText(int tile, int cell) {
    return cell == homeCell(tile) ? QStringLiteral("On its home cell")
                                  : QStringLiteral("Not on its home cell");
}

QString tileToolTip(int tile) {
    QString text = edgeColourText(homeCell(tile));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace tintwork
