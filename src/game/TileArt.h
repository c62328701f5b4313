#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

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

// The plain name of one of the picture's colours ("sky blue"), "grey" for the
// colour of a cell outside the picture, empty for any other colour.
QString tileColourName(const QColor& colour);

// Edge marks: for players who cannot tell the colours apart, each colour of the
// picture has a mark of its own, drawn upright in the middle of every edge of that
// colour, the same on every tile and side.
enum class EdgeMark {
    HollowSquare,
    Dot,
    Ring,
    Square,
    Diamond,
    TriangleUp,
    TriangleDown,
    Plus,
    Cross,
    Dash,
    Bar,
    TwoDashes,
    TwoBars,
    TwoDotsAcross,
    TwoDotsDown,
    Slash,
    Backslash,
    Checks,
    Tee,
};
inline constexpr int kEdgeMarkCount = 19;
static_assert(static_cast<int>(EdgeMark::Tee) + 1 == kEdgeMarkCount &&
                  kEdgeMarkCount == kTileColourCount,
              "one mark for each colour");

// The mark of one of the picture's colours; nothing for any other colour.
std::optional<EdgeMark> tileColourMark(const QColor& colour);
// The mark's plain name ("two dots side by side").
QString edgeMarkName(EdgeMark mark);
// Black or white, whichever stands out more on the fill.
QColor markTone(const QColor& fill);
// Paints a mark in tone, filling the square box (whole pixels keep it crisp).
void paintEdgeMark(QPainter& painter, const QRectF& box, EdgeMark mark, const QColor& tone);

// The four edge colours of a tile that belongs on homeCell, by name, in the
// order top, right, bottom, left: "top navy, right red, bottom lime, left navy".
QString tileEdgeColourText(int homeCell);

// Paints one tile's face filling rect (its corners in the board's colour), with
// its edge marks when asked.
void paintTile(QPainter& painter, const QRectF& rect, int tileId, const EdgeColours& edges,
               bool marks = false);

// The picture of a tile as an image of the given size.
QImage renderTile(int tileId, int homeCell, QSize size = kTilePictureSize, bool marks = false);

} // namespace tintwork
