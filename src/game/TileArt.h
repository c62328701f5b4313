#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

#include <array>

class QPainter;

namespace tintwork {

// The tiles' faces. A tile is an edge-matching piece: four flat-coloured
// trapezoids around a white label with its number, a black outline with cut
// corners and black diagonals. Faces are painted at whatever size the tile has,
// so they stay sharp at every window size and on high-density screens.

enum TileEdge { EdgeTop = 0, EdgeRight = 1, EdgeBottom = 2, EdgeLeft = 3 };
using EdgeColours = std::array<QColor, 4>; // indexed by TileEdge

// The board behind the tiles; it shows through a tile's cut corners.
inline const QColor kBoardColour{0, 128, 0};
// The size of a tile's picture at its natural scale, in pixels.
inline constexpr QSize kTilePictureSize{53, 40};
// How many colours the solved picture uses, the outline's colour included.
inline constexpr int kTileColourCount = 19;

// The colours of the edges of the solved 5 x 5 picture's cell (1..25, row by
// row from the top left): touching edges of neighbouring cells are alike, and
// the outline of the picture is one frame colour. A tile wears the colours of
// its home cell. Grey for a cell outside the picture.
EdgeColours tileEdgeColours(int homeCell);

// Edge marks: for players who cannot tell the colours apart, each colour of the
// picture has a mark of its own, drawn upright in the middle of every edge of that
// colour, the same on every tile and side.
inline constexpr int kMarkGrid = 7; // a mark's shape is drawn on a grid of 7 x 7 units
struct EdgeMark {
    const char* name;   // plain: "two dots side by side"
    QPainterPath shape; // filled outline, in grid units
};

// One of the picture's colours: its plain name, told apart when spoken ("sky
// blue"), and its mark.
struct TileColour {
    QColor colour;
    const char* name;
    EdgeMark mark;
};

// The picture's colours; the first is the frame around the whole picture.
const std::array<TileColour, kTileColourCount>& tilePalette();
// The palette's row of a colour; nothing for any other colour.
const TileColour* findTileColour(const QColor& colour);

// Black or white, whichever stands out more on the fill.
QColor markTone(const QColor& fill);
// Paints a mark in tone, filling the square box (whole pixels keep it crisp).
void paintEdgeMark(QPainter& painter, const QRectF& box, const EdgeMark& mark, const QColor& tone);

// Paints one tile's face filling rect (its corners in the board's colour), with
// its edge marks when asked.
void paintTile(QPainter& painter, const QRectF& rect, int tileId, const EdgeColours& edges,
               bool marks = false);

} // namespace tintwork
