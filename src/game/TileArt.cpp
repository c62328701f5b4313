#include "game/TileArt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tintwork {

namespace {

constexpr int kSide = 5; // the picture is 5 x 5 cells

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

// How much of an edge's band, between the outline and the label, a mark may span.
constexpr double kMarkShare = 0.62;

QPainterPath rects(std::initializer_list<QRectF> parts) {
    QPainterPath path;
    for (const QRectF& part : parts)
        path.addRect(part);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath ellipses(std::initializer_list<QRectF> parts) {
    QPainterPath path;
    for (const QRectF& part : parts)
        path.addEllipse(part);
    return path;
}

QPainterPath oddEven(QPainterPath path) {
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

QPainterPath diagonalCross() {
    QPainterPath lines;
    lines.moveTo(0.5, 0.5);
    lines.lineTo(6.5, 6.5);
    lines.moveTo(6.5, 0.5);
    lines.lineTo(0.5, 6.5);
    QPainterPathStroker stroker;
    stroker.setWidth(1.5);
    stroker.setCapStyle(Qt::SquareCap);
    return stroker.createStroke(lines).simplified();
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

// The four edges' marks, each in the middle of its band between the outline
// (`line` thick) and the label, all of one size: the largest whole unit that
// leaves room around the mark in the narrowest band. Units and boxes are whole
// pixels of the device, so marks stay crisp at any scale factor.
void paintEdgeMarks(QPainter& painter, const QRectF& rect, const QRectF& label, double line,
                    const EdgeColours& edges) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const auto onPixels = [ratio](double v) { return std::round(v * ratio) / ratio; };
    const double across = std::min(label.top() - rect.top(), rect.bottom() - label.bottom());
    const double down = std::min(label.left() - rect.left(), rect.right() - label.right());
    const double band = std::min(across, down) - line;
    const double unit = std::round(band * ratio * kMarkShare / kMarkGrid) / ratio;
    if (unit <= 0)
        return; // too small a tile to carry marks
    const double side = unit * kMarkGrid;
    const auto box = [&](double x, double y) {
        return QRectF(onPixels(x - side / 2), onPixels(y - side / 2), side, side);
    };
    const double midX = label.center().x(), midY = label.center().y();
    std::array<QRectF, 4> boxes;
    boxes[EdgeTop] = box(midX, (rect.top() + line + label.top()) / 2);
    boxes[EdgeRight] = box((label.right() + rect.right() - line) / 2, midY);
    boxes[EdgeBottom] = box(midX, (label.bottom() + rect.bottom() - line) / 2);
    boxes[EdgeLeft] = box((rect.left() + line + label.left()) / 2, midY);
    for (int edge = EdgeTop; edge <= EdgeLeft; ++edge)
        if (const TileColour* colour = findTileColour(edges[edge]))
            paintEdgeMark(painter, boxes[edge], colour->mark, markTone(colour->colour));
}

} // namespace

// Colours told apart with normal vision and with each dichromacy, and standing
// out from the outline, the label and the board; found by scripts/search-palette,
// whose bounds the tile art test pins. Marks of upright rectangles only stay crisp;
// every two differ in a good part of their pixels at the smallest tile size.
const std::array<TileColour, kTileColourCount>& tilePalette() {
    static const std::array<TileColour, kTileColourCount> palette{{
        {{0, 22, 98}, "navy", {"hollow square", oddEven(rects({{0, 0, 7, 7}, {1, 1, 5, 5}}))}},
        {{203, 46, 21}, "red", {"dot", ellipses({{0, 0, 7, 7}})}},
        {{201, 120, 8},
         "orange",
         {"ring", oddEven(ellipses({{0, 0, 7, 7}, {1.6, 1.6, 3.8, 3.8}}))}},
        {{253, 235, 4}, "yellow", {"square", rects({{1, 1, 5, 5}})}},
        {{135, 199, 14}, "lime", {"diamond", polygon({{3.5, 0}, {7, 3.5}, {3.5, 7}, {0, 3.5}})}},
        {{74, 255, 172},
         "mint",
         {"triangle pointing up", polygon({{3.5, 0.5}, {7, 6.5}, {0, 6.5}})}},
        {{45, 122, 123},
         "teal",
         {"triangle pointing down", polygon({{0, 0.5}, {7, 0.5}, {3.5, 6.5}})}},
        {{67, 200, 244}, "sky blue", {"plus", rects({{3, 0, 1, 7}, {0, 3, 7, 1}}).simplified()}},
        {{27, 87, 142}, "blue", {"cross", diagonalCross()}},
        {{23, 0, 255}, "violet", {"dash", rects({{0, 2, 7, 3}})}},
        {{151, 137, 255}, "lavender", {"bar", rects({{2, 0, 3, 7}})}},
        {{244, 28, 189}, "magenta", {"two dashes", rects({{0, 1, 7, 2}, {0, 4, 7, 2}})}},
        {{255, 166, 191}, "pink", {"two bars", rects({{1, 0, 2, 7}, {4, 0, 2, 7}})}},
        {{130, 24, 83},
         "burgundy",
         {"two dots side by side", ellipses({{0, 2, 3, 3}, {4, 2, 3, 3}})}},
        {{87, 53, 2},
         "brown",
         {"two dots one above the other", ellipses({{2, 0, 3, 3}, {2, 4, 3, 3}})}},
        {{197, 176, 120}, "sand", {"slash", polygon({{5, 0}, {7, 0}, {2, 7}, {0, 7}})}},
        {{100, 95, 88}, "grey brown", {"backslash", polygon({{0, 0}, {2, 0}, {7, 7}, {5, 7}})}},
        {{170, 132, 122},
         "clay",
         {"two squares corner to corner", rects({{0, 0, 3, 3}, {4, 4, 3, 3}})}},
        {{95, 178, 154}, "sea green", {"T", rects({{0, 0, 7, 2}, {2, 2, 3, 5}})}},
    }};
    return palette;
}

const TileColour* findTileColour(const QColor& colour) {
    for (const TileColour& row : tilePalette())
        if (row.colour == colour)
            return &row;
    return nullptr;
}

QColor markTone(const QColor& fill) {
    // Relative luminance; black stands out more when the fill's contrast ratio
    // with black, (L + 0.05) / 0.05, beats the one with white, 1.05 / (L + 0.05).
    const auto lin = [](double u) {
        return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
    };
    const double l =
        0.2126 * lin(fill.redF()) + 0.7152 * lin(fill.greenF()) + 0.0722 * lin(fill.blueF());
    return (l + 0.05) * (l + 0.05) >= 1.05 * 0.05 ? QColor(Qt::black) : QColor(Qt::white);
}

void paintEdgeMark(QPainter& painter, const QRectF& box, const EdgeMark& mark, const QColor& tone) {
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / kMarkGrid, box.height() / kMarkGrid);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone);
    painter.drawPath(mark.shape);
    painter.restore();
}

EdgeColours tileEdgeColours(int homeCell) {
    if (homeCell < 1 || homeCell > kSide * kSide)
        return {QColor(Qt::gray), QColor(Qt::gray), QColor(Qt::gray), QColor(Qt::gray)};
    const int r = (homeCell - 1) / kSide;
    const int c = (homeCell - 1) % kSide;
    EdgeColours e;
    const auto& palette = tilePalette();
    e[EdgeTop] = palette[kAcross[r][c]].colour;
    e[EdgeRight] = palette[kDown[r][c + 1]].colour;
    e[EdgeBottom] = palette[kAcross[r + 1][c]].colour;
    e[EdgeLeft] = palette[kDown[r][c]].colour;
    return e;
}

void paintTile(QPainter& painter, const QRectF& rect, int tileId, const EdgeColours& edges,
               bool marks) {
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
    if (marks)
        paintEdgeMarks(painter, rect, label, line, edges);
    painter.restore();
}

} // namespace tintwork
