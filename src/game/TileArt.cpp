#include "game/TileArt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tintwork {

namespace {

constexpr int kSide = 5; // the picture is 5 x 5 cells

struct PaletteColour {
    QColor colour;
    const char* name; // plain and told apart when spoken
};
// Colours told apart by hue and lightness (at least about 20 apart in CIEDE2000
// from each other, from the board's green, from black and from white).
// Index 0 is the frame around the whole picture.
const std::array<PaletteColour, kTileColourCount> kPalette{{
    {{50, 57, 114}, "navy"},         // 0 frame
    {{200, 62, 33}, "red"},          // 1
    {{240, 133, 9}, "orange"},       // 2
    {{255, 237, 10}, "yellow"},      // 3
    {{146, 195, 35}, "lime"},        // 4
    {{96, 255, 164}, "mint"},        // 5
    {{15, 158, 140}, "teal"},        // 6
    {{83, 187, 225}, "sky blue"},    // 7
    {{26, 115, 185}, "blue"},        // 8
    {{128, 87, 224}, "violet"},      // 9
    {{190, 175, 246}, "lavender"},   // 10
    {{237, 25, 179}, "magenta"},     // 11
    {{252, 150, 183}, "pink"},       // 12
    {{137, 7, 79}, "burgundy"},      // 13
    {{117, 71, 5}, "brown"},         // 14
    {{220, 203, 157}, "sand"},       // 15
    {{139, 118, 103}, "grey brown"}, // 16
    {{255, 179, 153}, "peach"},      // 17
    {{168, 210, 195}, "sage"},       // 18
}};

// The boundaries of the solved picture, as palette indices. kAcross[r][c] is the
// horizontal boundary above row r in column c (row 5: below the last row);
// kDown[r][c] the vertical boundary left of column c in row r. Chosen so that
// the edges alone fix the solution (when frame edges go on the outline), no
// colour meets itself at a corner, and a tile's own edges differ clearly.
constexpr int kAcross[kSide + 1][kSide] = {
    {0, 0, 0, 0, 0},   {4, 15, 16, 17, 15}, {12, 7, 6, 18, 14},
    {6, 16, 4, 3, 11}, {2, 18, 1, 14, 1},   {0, 0, 0, 0, 0},
};
constexpr int kDown[kSide][kSide + 1] = {
    {0, 7, 13, 5, 9, 0},   {0, 1, 11, 3, 10, 0},  {0, 5, 9, 2, 8, 0},
    {0, 8, 12, 13, 17, 0}, {0, 14, 17, 6, 10, 0},
};

// Proportions of the face at its natural 53 x 40 size.
constexpr double kCorner = 3.0;       // cut-off corner, pixels
constexpr double kLabelWidth = 0.40;  // of the tile's width
constexpr double kLabelHeight = 0.42; // of the tile's height

double snap(double v) {
    return std::round(v);
}

void drawNumber(QPainter& painter, const QRectF& label, int tileId) {
    const QString text = QString::number(tileId);
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    double pixels = label.height() * 0.72;
    font.setPixelSize(std::max(1, static_cast<int>(pixels)));
    // Narrow tiles: shrink until the number fits the label.
    const double room = label.width() * 0.86;
    const double wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide > room) {
        pixels *= room / wide;
        font.setPixelSize(std::max(1, static_cast<int>(pixels)));
    }
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(label, Qt::AlignCenter, text);
}

} // namespace

EdgeColours tileEdgeColours(int homeCell) {
    if (homeCell < 1 || homeCell > kSide * kSide)
        return {QColor(Qt::gray), QColor(Qt::gray), QColor(Qt::gray), QColor(Qt::gray)};
    const int r = (homeCell - 1) / kSide;
    const int c = (homeCell - 1) % kSide;
    EdgeColours e;
    e[EdgeTop] = kPalette[kAcross[r][c]].colour;
    e[EdgeRight] = kPalette[kDown[r][c + 1]].colour;
    e[EdgeBottom] = kPalette[kAcross[r + 1][c]].colour;
    e[EdgeLeft] = kPalette[kDown[r][c]].colour;
    return e;
}

QString tileColourName(const QColor& colour) {
    if (colour == QColor(Qt::gray))
        return QStringLiteral("grey");
    for (const PaletteColour& entry : kPalette)
        if (entry.colour == colour)
            return QString::fromLatin1(entry.name);
    return {};
}

QString tileEdgeColourText(int homeCell) {
    static constexpr std::array<const char*, 4> kEdgeNames{"top", "right", "bottom", "left"};
    const EdgeColours edges = tileEdgeColours(homeCell);
    QStringList parts;
    for (int edge = EdgeTop; edge <= EdgeLeft; ++edge)
        parts.append(QString::fromLatin1(kEdgeNames[edge]) + u' ' + tileColourName(edges[edge]));
    return parts.join(QStringLiteral(", "));
}

void paintTile(QPainter& painter, const QRectF& rect, int tileId, const EdgeColours& edges) {
    painter.save();
    const double scale = std::min(rect.width() / kTilePictureSize.width(),
                                  rect.height() / kTilePictureSize.height());
    const double line = std::max(1.0, snap(scale));
    const double k = std::max(line + 1.0, snap(kCorner * scale));
    const double x0 = rect.left(), y0 = rect.top(), x1 = rect.right(), y1 = rect.bottom();

    // The label, on whole pixels so its frame and the digits stay crisp.
    const double lw = snap(rect.width() * kLabelWidth), lh = snap(rect.height() * kLabelHeight);
    const double lx0 = snap(rect.center().x() - lw / 2), ly0 = snap(rect.center().y() - lh / 2);
    const QRectF label(lx0, ly0, lw, lh);

    // The outline's octagon and the middle of each cut corner, where a diagonal starts.
    const QPointF a(x0 + k, y0), b(x1 - k, y0), c(x1, y0 + k), d(x1, y1 - k);
    const QPointF e(x1 - k, y1), f(x0 + k, y1), g(x0, y1 - k), h(x0, y0 + k);
    const QPointF tl = (h + a) / 2, tr = (b + c) / 2, br = (d + e) / 2, bl = (f + g) / 2;

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect, kBoardColour);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const auto fill = [&](TileEdge edge, const QPolygonF& shape) {
        painter.setBrush(edges[edge]);
        painter.drawPolygon(shape);
    };
    fill(EdgeTop, QPolygonF({tl, a, b, tr, label.topRight(), label.topLeft()}));
    fill(EdgeRight, QPolygonF({tr, c, d, br, label.bottomRight(), label.topRight()}));
    fill(EdgeBottom, QPolygonF({br, e, f, bl, label.bottomLeft(), label.bottomRight()}));
    fill(EdgeLeft, QPolygonF({bl, g, h, tl, label.topLeft(), label.bottomLeft()}));

    QPen pen(Qt::black, line);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(tl, label.topLeft());
    painter.drawLine(tr, label.topRight());
    painter.drawLine(br, label.bottomRight());
    painter.drawLine(bl, label.bottomLeft());

    // Strokes run along the middle of their line: keep the outline inside the tile.
    const double in = line / 2;
    painter.drawPolygon(QPolygonF({a + QPointF(0, in), b + QPointF(0, in), c + QPointF(-in, 0),
                                   d + QPointF(-in, 0), e + QPointF(0, -in), f + QPointF(0, -in),
                                   g + QPointF(in, 0), h + QPointF(in, 0)}));
    painter.setBrush(Qt::white);
    painter.drawRect(label.adjusted(in, in, -in, -in));
    drawNumber(painter, label, tileId);
    painter.restore();
}

QImage renderTile(int tileId, int homeCell, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBoardColour);
    QPainter painter(&image);
    paintTile(painter, QRectF(QPointF(0, 0), QSizeF(size)), tileId, tileEdgeColours(homeCell));
    return image;
}

} // namespace tintwork
