// The tiles' faces, judged from the painted pictures: the colour of an edge is
// read from the middle of its trapezoid.

#include "game/Board.h"
#include "game/TileArt.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

using namespace tintwork;

namespace {

// The picture is N by N tiles, with cells numbered 1 to N × N in rows and index 0 left unused in
// the arrays below.
constexpr int N = 5;

// Tile id -> home cell: the board's table, copied here as data.
constexpr std::array<int, 26> kHome{0, 5,  25, 4, 3,  17, 21, 11, 22, 16, 2,  8,  13,
                                    6, 15, 12, 7, 10, 18, 24, 14, 9,  1,  20, 23, 19};

// A tile's face painted at a logical size on a screen of the given pixel ratio, as
// a scaled desktop paints it.
QImage renderAt(int tile, QSize size, double ratio = 1.0, bool marks = false) {
    // The backing image has the physical pixel count, logical size × ratio, and the device pixel
    // ratio lets the painter keep working in logical coordinates. Filling with the board colour
    // first makes the cut-away parts of the face read as board.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(kBoardColour);
    QPainter painter(&image);
    // Each tile is painted with its home cell's edge colours, so rendering every tile gives the
    // solved picture cell by cell.
    paintTile(painter, QRectF(QPointF(0, 0), QSizeF(size)), tile, tileEdgeColours(kHome[tile]),
              marks);
    return image;
}

using Edges = std::array<QRgb, 4>;

// One pixel is sampled per edge on the tile's centre lines: 15% in from top and bottom, 14% in
// from the sides. These points lie inside each edge's trapezoid, away from the border and the
// label in the middle. Proportional positions let the same points serve any size, stretched faces
// included.
Edges sampleEdges(const QImage& face) {
    const int w = face.width(), h = face.height();
    Edges e;
    e[EdgeTop] = face.pixel(w / 2, h * 15 / 100);
    e[EdgeRight] = face.pixel(w * 86 / 100, h / 2);
    e[EdgeBottom] = face.pixel(w / 2, h * 85 / 100);
    e[EdgeLeft] = face.pixel(w * 14 / 100, h / 2);
    return e;
}

// The solved picture's edges, read from each tile's own painting: cell -> edges.
std::array<Edges, N * N + 1> solvedEdges(QSize tileSize) {
    // The array is indexed by home cell, so cells[c] holds what the solved picture shows at c. It
    // is value-initialised, so index 0 stays zero.
    std::array<Edges, N * N + 1> cells{};
    for (int tile = 1; tile <= N * N; ++tile)
        cells[kHome[tile]] = sampleEdges(renderAt(tile, tileSize));
    return cells;
}

using Lab = std::array<double, 3>;
using Matrix = std::array<std::array<double, 3>, 3>;

double linear(double u) {
    // Undoes the sRGB transfer curve, taking a gamma-encoded channel in 0..1 to linear light.
    return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
}

// CIE L*a*b* (D65) of a linear sRGB colour.
Lab labOfLinear(const std::array<double, 3>& rgb) {
    const auto [r, g, b] = rgb;
    // These are the rows of the sRGB-to-XYZ matrix. X and Z are divided by the D65 white point's
    // 0.95047 and 1.08883 so that white maps to 1 on every axis.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        // This is the CIE cube-root function with its linear segment below ε = 216/24389 and κ =
        // 24389/27. The linear segment avoids the cube root's infinite slope near black.
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The colour as seen through a simulation matrix on linear sRGB (the identity:
// normal vision).
Lab seen(QColor c, const Matrix& m) {
    // QColor's float channels are gamma-encoded, so they are linearised before the matrix, which
    // works on linear light.
    const std::array<double, 3> in{linear(c.redF()), linear(c.greenF()), linear(c.blueF())};
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
    return labOfLinear(out);
}

double degrees(double radians) {
    return radians * 180 / M_PI;
}
double radians(double degrees) {
    return degrees * M_PI / 180;
}

// CIEDE2000 colour difference (kL = kC = kH = 1).
double ciede2000(const Lab& p, const Lab& q) {
    const auto [l1, a1, b1] = p;
    const auto [l2, a2, b2] = q;
    const double cMean = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2;
    // G approaches 0.5 as the mean chroma falls, so a* is stretched most for near-neutral colours.
    const double g =
        0.5 * (1 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + std::pow(25.0, 7))));
    const double a1p = (1 + g) * a1, a2p = (1 + g) * a2;
    const double c1p = std::hypot(a1p, b1), c2p = std::hypot(a2p, b2);
    const auto hue = [](double b, double a) {
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    // A colour with zero chroma has no hue and is given 0. When either side is achromatic, the hue
    // difference is 0 and the mean hue is the plain sum.
    const double h1p = c1p == 0 ? 0 : hue(b1, a1p);
    const double h2p = c2p == 0 ? 0 : hue(b2, a2p);
    const bool grey = c1p * c2p == 0;

    double dhp = grey ? 0 : h2p - h1p;
    // Brings the hue difference into −180..180, so hues 350 and 10 differ by 20, not −340.
    if (dhp > 180)
        dhp -= 360;
    else if (dhp < -180)
        dhp += 360;
    const double dLp = l2 - l1, dCp = c2p - c1p;
    // Turns the hue angle difference into a distance, scaled by the geometric mean of the two
    // chromas.
    const double dHp = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dhp) / 2);

    const double lMean = (l1 + l2) / 2, cpMean = (c1p + c2p) / 2;
    double hMean = h1p + h2p;
    // The mean hue goes the short way round the circle. For 350 and 10 the gap exceeds 180 and the
    // sum is 360, not below 360, so the mean is (360 − 360) / 2 = 0.
    if (!grey)
        hMean = std::abs(h1p - h2p) <= 180 ? hMean / 2
                : hMean < 360              ? (hMean + 360) / 2
                                           : (hMean - 360) / 2;
    // T weights the hue term by where the mean hue lies on the circle.
    const double t = 1 - 0.17 * std::cos(radians(hMean - 30)) +
                     0.24 * std::cos(radians(2 * hMean)) + 0.32 * std::cos(radians(3 * hMean + 6)) -
                     0.20 * std::cos(radians(4 * hMean - 63));
    // dTheta peaks at 30 degrees around hue 275 and fades away from it, limiting the rotation term
    // to that band of hues.
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double rc =
        2 * std::sqrt(std::pow(cpMean, 7) / (std::pow(cpMean, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    const double sc = 1 + 0.045 * cpMean;
    const double sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(radians(2 * dTheta)) * rc;
    // Combines the weighted lightness, chroma and hue differences with the rotation term that
    // couples chroma and hue.
    return std::sqrt(std::pow(dLp / sl, 2) + std::pow(dCp / sc, 2) + std::pow(dHp / sh, 2) +
                     rt * (dCp / sc) * (dHp / sh));
}

// The identity matrix leaves colours unchanged, as seen with normal vision.
constexpr Matrix kNormalVision{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The picture's colours, read from the painted solved picture.
QList<QRgb> pictureColours(const std::array<Edges, N * N + 1>& cells) {
    // A set drops repeats, since each colour appears on many edges. The frame colour of the
    // outline is among the results, and the returned order is unspecified.
    QSet<QRgb> colours;
    for (int cell = 1; cell <= N * N; ++cell)
        colours.unite(QSet<QRgb>(cells[cell].begin(), cells[cell].end()));
    return colours.values();
}

// The pixels in which two images differ.
QList<QPoint> differences(const QImage& a, const QImage& b) {
    QList<QPoint> points;
    // The scan uses a's size; every caller passes two renders of the same tile at the same size
    // and ratio.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                points.append({x, y});
    return points;
}

// Counts the arrangements (up to two) in which every pair of touching edges
// matches and exactly the frame-coloured edges lie on the picture's outline.
int countArrangements(const std::array<Edges, N * N + 1>& tiles, QRgb frame) {
    // placed holds the tile chosen for each 0-based cell, and used marks tiles already placed.
    std::array<int, N * N> placed{};
    std::array<bool, N * N + 1> used{};
    int found = 0;
    std::function<void(int)> place = [&](int cell) {
        // The search stops once a second arrangement is found, since the tests only need to tell
        // one from more than one.
        if (found > 1)
            return;
        // Reaching cell N × N means every cell is filled, so one complete arrangement is counted.
        if (cell == N * N) {
            ++found;
            return;
        }
        const int r = cell / N, c = cell % N;
        for (int t = 1; t <= N * N; ++t) {
            const Edges& e = tiles[t];
            // A tile fits only if its edges are frame-coloured on exactly the sides lying on the
            // outline. At cell 0 (row 0, column 0), top and left must be frame, and right and
            // bottom must not.
            if (used[t] || (e[EdgeTop] == frame) != (r == 0) ||
                (e[EdgeBottom] == frame) != (r == N - 1) || (e[EdgeLeft] == frame) != (c == 0) ||
                (e[EdgeRight] == frame) != (c == N - 1))
                continue;
            // Cells are filled in rows, so the left neighbour (cell − 1) and the one above (cell −
            // N) are already placed whenever they exist.
            if (c > 0 && tiles[placed[cell - 1]][EdgeRight] != e[EdgeLeft])
                continue;
            if (r > 0 && tiles[placed[cell - N]][EdgeBottom] != e[EdgeTop])
                continue;
            used[t] = true;
            placed[cell] = t;
            place(cell + 1);
            // The tile is freed for later branches. placed[cell] is not reset, because it is
            // overwritten before it is read again.
            used[t] = false;
        }
    };
    place(0);
    return found;
}

// A shape of upright straight sides only: the mark must cover whole pixels.
bool isRectilinear(const QPainterPath& shape) {
    // Element 0 is the path's opening move, so each later element is compared with its
    // predecessor. A line changing both x and y is slanted, and any curve fails.
    for (int i = 1; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i), before = shape.elementAt(i - 1);
        if (e.isCurveTo() || (e.isLineTo() && e.x != before.x && e.y != before.y))
            return false;
    }
    return true;
}

// The plain name of one of the picture's colours, for a failure's message.
QString nameOf(QRgb colour) {
    const TileColour* row = findTileColour(colour);
    // A colour missing from the palette falls back to QColor's #rrggbb name.
    return row ? QString::fromLatin1(row->name) : QColor(colour).name();
}

// Whether every channel of c lies between those of a and b.
bool between(QRgb c, QRgb a, QRgb b) {
    const auto within = [](int v, int x, int y) {
        // Comparing against both min and max makes the order of a and b irrelevant. An antialiased
        // blend of two colours lies between them channel by channel.
        return v >= std::min(x, y) && v <= std::max(x, y);
    };
    return within(qRed(c), qRed(a), qRed(b)) && within(qGreen(c), qGreen(a), qGreen(b)) &&
           within(qBlue(c), qBlue(a), qBlue(b));
}

} // namespace

// Lets Lab and Matrix values be held in QVariant for the data columns.
Q_DECLARE_METATYPE(Lab)
Q_DECLARE_METATYPE(Matrix)

class TestTileArt : public QObject {
    Q_OBJECT

private slots:
    // The copy above is the board's own table (the tiles' tags), and that table
    // gives every cell exactly one tile.
    void homeTableIsTheBoardsAndAPermutation() {
        QSet<int> cells;
        for (int tile = 1; tile <= N * N; ++tile) {
            // Checking each entry against homeCell makes later tests that rely on kHome test the
            // board's own layout.
            QCOMPARE(homeCell(tile), kHome[tile]);
            cells.insert(homeCell(tile));
        }
        QCOMPARE(cells.size(), N * N);
        QVERIFY(!cells.contains(0));
        QVERIFY(
            std::all_of(cells.begin(), cells.end(), [](int c) { return c >= 1 && c <= N * N; }));
    }

    void solvedPictureMatchesAcrossEveryInnerEdge_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("natural") << kTilePictureSize;
        QTest::newRow("4x") << kTilePictureSize * 4;
        // A size of a different shape checks that painting and sampling scale each axis on its
        // own.
        QTest::newRow("stretched") << QSize(90, 41);
    }

    void solvedPictureMatchesAcrossEveryInnerEdge() {
        QFETCH(QSize, size);
        const auto cells = solvedEdges(size);
        int pairs = 0;
        for (int cell = 1; cell <= N * N; ++cell) {
            // The 1-based cell becomes a 0-based row and column. The last column has no right
            // neighbour, and the last row has none below.
            const int r = (cell - 1) / N, c = (cell - 1) % N;
            if (c < N - 1) {
                QCOMPARE(cells[cell][EdgeRight], cells[cell + 1][EdgeLeft]);
                ++pairs;
            }
            if (r < N - 1) {
                QCOMPARE(cells[cell][EdgeBottom], cells[cell + N][EdgeTop]);
                ++pairs;
            }
        }
        // Five rows of 4 horizontal pairs plus four rows of 5 vertical pairs make 40 inner edges.
        QCOMPARE(pairs, 40);
    }

    void pictureUsesNineteenDistinctColours() {
        // Counts the distinct colours actually painted, the outline's frame colour included,
        // against the palette's size.
        QCOMPARE(pictureColours(solvedEdges(kTilePictureSize)).size(), kTileColourCount);
    }

    // Published test pairs for CIEDE2000 (Sharma, Wu and Dalal, "The CIEDE2000
    // color-difference formula: implementation notes, supplementary test data, and
    // mathematical observations", Color Research and Application 30(1), 2005).
    void ciede2000MatchesPublishedPairs_data() {
        QTest::addColumn<Lab>("p");
        QTest::addColumn<Lab>("q");
        QTest::addColumn<double>("difference");
        const double pairs[][7] = {
            {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
            {50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615},
            {50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412},
            {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
            {50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000},
            {50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000},
            {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
            {50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669},
            {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792},
            {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
            {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195},
            {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195},
            {50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045},
            {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
            {50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461},
            {50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065},
            {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
            {50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977},
            {50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030},
            {50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535},
            {50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000},
            {50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000},
            {50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000},
            {50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000},
            {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
            {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
            {61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731},
            {35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645},
            {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
            {36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146},
            {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
            {90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381},
            {6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377},
            {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
        };
        // Row names count from 1, in the table's order.
        int row = 0;
        for (const auto& pair : pairs)
            QTest::addRow("pair %d", ++row)
                << Lab{pair[0], pair[1], pair[2]} << Lab{pair[3], pair[4], pair[5]} << pair[6];
    }
    void ciede2000MatchesPublishedPairs() {
        QFETCH(Lab, p);
        QFETCH(Lab, q);
        QFETCH(double, difference);
        // The published figures have four decimals.
        QVERIFY2(std::abs(ciede2000(p, q) - difference) < 0.00005,
                 qPrintable(QString::number(ciede2000(p, q), 'f', 6)));
        // Swapping the arguments must give the same result, since the difference is symmetric.
        QVERIFY(std::abs(ciede2000(q, p) - difference) < 0.00005);
    }

    // Every two colours stay apart as seen with normal vision and with each
    // dichromacy, simulated after Machado, Oliveira and Fernandes (2009) at full
    // severity on linear sRGB.
    void coloursAreToldApart_data() {
        QTest::addColumn<Matrix>("vision");
        QTest::addColumn<double>("least");
        // The least allowed difference is 20 for normal vision and 9 under each simulated
        // dichromacy, where colours crowd closer.
        QTest::newRow("normal vision") << kNormalVision << 20.0;
        QTest::newRow("protanopia") << Matrix{{{0.152286, 1.052583, -0.204868},
                                               {0.114503, 0.786281, 0.099216},
                                               {-0.003882, -0.048116, 1.051998}}}
                                    << 9.0;
        QTest::newRow("deuteranopia") << Matrix{{{0.367322, 0.860646, -0.227968},
                                                 {0.280085, 0.672501, 0.047413},
                                                 {-0.011820, 0.042940, 0.968881}}}
                                      << 9.0;
        QTest::newRow("tritanopia") << Matrix{{{1.255528, -0.076749, -0.178779},
                                               {-0.078411, 0.930809, 0.147602},
                                               {0.004733, 0.691367, 0.303900}}}
                                    << 9.0;
    }
    void coloursAreToldApart() {
        QFETCH(Matrix, vision);
        QFETCH(double, least);
        const QList<QRgb> colours = pictureColours(solvedEdges(kTilePictureSize));
        for (qsizetype i = 0; i < colours.size(); ++i)
            for (qsizetype j = i + 1; j < colours.size(); ++j) {
                // Both colours pass through the same simulation before they are compared, and each
                // unordered pair is checked once.
                const double d = ciede2000(seen(colours[i], vision), seen(colours[j], vision));
                QVERIFY2(d >= least, qPrintable(QStringLiteral("%1 and %2: %3")
                                                    .arg(nameOf(colours[i]), nameOf(colours[j]))
                                                    .arg(d, 0, 'f', 2)));
            }
    }

    // Told at a glance from the outline, the label and the board around the tile.
    void coloursStandOutFromBlackWhiteAndTheBoard() {
        for (QRgb colour : pictureColours(solvedEdges(kTilePictureSize)))
            for (QColor other : {kBoardColour, QColor(Qt::black), QColor(Qt::white)}) {
                // Every picture colour must differ by at least 25 from each of the board colour,
                // black and white, judged with normal vision.
                const double d = ciede2000(seen(colour, kNormalVision), seen(other, kNormalVision));
                QVERIFY2(d >= 25, qPrintable(QStringLiteral("%1 and %2: %3")
                                                 .arg(nameOf(colour), other.name())
                                                 .arg(d, 0, 'f', 2)));
            }
    }

    void paintingDoesNotDependOnSize() {
        for (int tile = 1; tile <= N * N; ++tile) {
            // Proportional sampling points let the 1x and 4x faces be compared edge for edge.
            const Edges small = sampleEdges(renderAt(tile, kTilePictureSize));
            const Edges large = sampleEdges(renderAt(tile, kTilePictureSize * 4));
            QCOMPARE(large, small);
        }
    }

    void edgesLeadToTheOneSolution() {
        const auto cells = solvedEdges(kTilePictureSize);
        // The top edge of cell 1, the top-left corner, lies on the outline, so its colour is the
        // frame's.
        const QRgb frame = cells[1][EdgeTop];
        std::array<Edges, N * N + 1> tiles{};
        // tiles is indexed by tile id, as countArrangements expects, and each entry holds its home
        // cell's edges.
        for (int tile = 1; tile <= N * N; ++tile)
            tiles[tile] = cells[kHome[tile]];
        // Exactly one arrangement means the edge colours alone fix where every tile goes.
        QCOMPARE(countArrangements(tiles, frame), 1);
    }

    void faceHasCutCornersOutlineAndNumberedLabel_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("natural") << kTilePictureSize;
        QTest::newRow("4x") << kTilePictureSize * 4;
    }

    void faceHasCutCornersOutlineAndNumberedLabel() {
        QFETCH(QSize, size);
        const QImage face = renderAt(25, size);
        const int w = face.width(), h = face.height();
        // The corner pixels must show the board colour the image was filled with, where the face's
        // corners are cut away.
        for (QPoint corner :
             {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            QCOMPARE(QColor(face.pixel(corner)), kBoardColour);
        // Each side's midpoint must lie on the black outline.
        for (QPoint side :
             {QPoint(w / 2, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(0, h / 2)})
            QCOMPARE(QColor(face.pixel(side)), QColor(Qt::black));

        // The label: white around black digits, in the middle.
        const QRect middle(w * 38 / 100, h * 36 / 100, w * 24 / 100, h * 28 / 100);
        // Only exact white and black pixels in the central box are counted, so antialiased greys
        // are ignored; both colours must occur.
        int white = 0, black = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y) {
            for (int x = middle.left(); x <= middle.right(); ++x) {
                const QRgb p = face.pixel(x, y);
                white += p == qRgb(255, 255, 255);
                black += p == qRgb(0, 0, 0);
            }
        }
        QVERIFY(white > 0);
        QVERIFY(black > 0);
    }

    void labelShowsTheTileNumber() {
        // The same colours with another number paint a different label.
        const EdgeColours edges = tileEdgeColours(kHome[1]);
        // two starts as a copy of one. Painting into it detaches the shared data, so the images
        // end up separate.
        QImage one(kTilePictureSize, QImage::Format_RGB32), two(one);
        for (auto [image, id] : {std::pair{&one, 12}, std::pair{&two, 21}}) {
            // The painter ends when it leaves scope each iteration, finishing the painting before
            // the images are compared.
            QPainter painter(image);
            paintTile(painter, QRectF(image->rect()), id, edges);
        }
        // 12 and 21 use the same digits in swapped order, so the label must depend on digit order,
        // not just on which digits appear.
        QVERIFY(one != two);
    }

    void everyColourHasItsOwnMark() {
        QSet<QString> marks;
        for (QRgb colour : pictureColours(solvedEdges(kTilePictureSize))) {
            const TileColour* row = findTileColour(colour);
            // Every painted colour must have a palette row; a missing row fails with the colour's
            // hex name.
            QVERIFY2(row, qPrintable(QColor(colour).name()));
            marks.insert(QString::fromLatin1(row->mark.name));
        }
        // Mark names are compared, so any two colours sharing a mark would shrink the set below
        // the colour count.
        QCOMPARE(marks.size(), kTileColourCount);
        // Colours outside the palette, both an arbitrary one and a grey, must give null.
        QVERIFY(!findTileColour(QColor(1, 2, 3)));
        QVERIFY(!findTileColour(QColor(Qt::gray)));
    }

    // At the smallest tile size a mark is seven pixels square: every two marks
    // still differ in a good part of them.
    void marksDifferAtTheirSmallestSize() {
        const auto& palette = tilePalette();
        std::array<QImage, kTileColourCount> images;
        for (int m = 0; m < kTileColourCount; ++m) {
            // Each mark is painted black on white, filling an image kMarkGrid pixels square.
            images[m] = QImage(kMarkGrid, kMarkGrid, QImage::Format_RGB32);
            images[m].fill(Qt::white);
            QPainter painter(&images[m]);
            paintEdgeMark(painter, QRectF(0, 0, kMarkGrid, kMarkGrid), palette[m].mark, Qt::black);
        }
        for (int i = 0; i < kTileColourCount; ++i)
            for (int j = i + 1; j < kTileColourCount; ++j) {
                int differing = 0;
                for (int y = 0; y < kMarkGrid; ++y)
                    for (int x = 0; x < kMarkGrid; ++x)
                        differing += std::abs(qGray(images[i].pixel(x, y)) -
                                              qGray(images[j].pixel(x, y))) > 128;
                QVERIFY2(differing >= 6, qPrintable(QStringLiteral("%1 and %2: %3")
                                                        .arg(QLatin1String(palette[i].mark.name),
                                                             QLatin1String(palette[j].mark.name))
                                                        .arg(differing)));
            }
    }

    void marksSitInsideTheirEdges_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("ratio");
        QTest::newRow("natural") << kTilePictureSize << 1.0;
        QTest::newRow("scale factor 2") << kTilePictureSize << 2.0;
        QTest::newRow("scale factor 1.5") << kTilePictureSize << 1.5;
        QTest::newRow("4x") << kTilePictureSize * 4 << 1.0;
        QTest::newRow("stretched") << QSize(90, 41) << 1.0;
    }
    // Each edge carries its mark in a tone that stands out from its fill, away
    // from the outline, the diagonals and the label, which stay as they are.
    void marksSitInsideTheirEdges() {
        QFETCH(QSize, size);
        QFETCH(double, ratio);
        for (int tile = 1; tile <= N * N; ++tile) {
            // The same tile is rendered with and without marks, so the pixels that differ are the
            // marks.
            const QImage plain = renderAt(tile, size, ratio, false);
            const QImage marked = renderAt(tile, size, ratio, true);
            const EdgeColours edges = tileEdgeColours(kHome[tile]);
            QSet<QRgb> marksOn;
            for (QPoint p : differences(plain, marked)) {
                const QRgb fill = plain.pixel(p);
                // Every neighbour of a mark pixel in the unmarked face must have the same fill.
                // This keeps each mark surrounded by its own edge's colour, clear of the outline,
                // diagonals and label.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        QVERIFY2(plain.pixel(p + QPoint(dx, dy)) == fill,
                                 qPrintable(QStringLiteral("tile %1 at %2,%3")
                                                .arg(tile)
                                                .arg(p.x())
                                                .arg(p.y())));
                // Channel by channel, the pixel must lie between the fill and its mark tone: full
                // coverage shows the tone, partial coverage a blend.
                QVERIFY(between(marked.pixel(p), fill, markTone(fill).rgb()));
                marksOn.insert(fill);
            }
            // The fills under the marks must be exactly the tile's edge colours, so every edge
            // colour carries a mark.
            QCOMPARE(marksOn,
                     QSet<QRgb>({edges[0].rgb(), edges[1].rgb(), edges[2].rgb(), edges[3].rgb()}));
        }
    }

    void marksAreCrisp_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("ratio");
        QTest::newRow("natural") << kTilePictureSize << 1.0;
        QTest::newRow("scale factor 2") << kTilePictureSize << 2.0;
        // Fractional ratios such as 1.25 and 1.5 give logical coordinates that do not land on
        // whole device pixels.
        QTest::newRow("scale factor 1.25") << kTilePictureSize << 1.25;
        QTest::newRow("scale factor 1.5") << kTilePictureSize << 1.5;
        QTest::newRow("3x") << kTilePictureSize * 3 << 1.0;
        QTest::newRow("stretched") << QSize(77, 58) << 1.0;
    }
    // A mark of upright rectangles covers whole pixels of the screen: no blurred
    // sides, at any scale factor.
    void marksAreCrisp() {
        QFETCH(QSize, size);
        QFETCH(double, ratio);
        int checked = 0;
        for (int tile = 1; tile <= N * N; ++tile) {
            const QImage plain = renderAt(tile, size, ratio, false);
            const QImage marked = renderAt(tile, size, ratio, true);
            for (QPoint p : differences(plain, marked)) {
                const QColor fill = plain.pixel(p);
                // Marks with slanted or curved sides are skipped, since their antialiased borders
                // cannot match the tone exactly.
                if (!isRectilinear(findTileColour(fill)->mark.shape))
                    continue;
                // Every changed pixel of a rectilinear mark must be exactly the tone; any partial
                // coverage would blend it with the fill.
                QCOMPARE(QColor(marked.pixel(p)), markTone(fill));
                ++checked;
            }
        }
        // Guards against passing vacuously when no rectilinear mark was painted.
        QVERIFY(checked > 0);
    }

    void everyColourHasItsOwnName() {
        QHash<QRgb, QString> names;
        for (int cell = 1; cell <= N * N; ++cell)
            for (const QColor& colour : tileEdgeColours(cell)) {
                const TileColour* row = findTileColour(colour);
                // A row must exist and its name must not be empty.
                QVERIFY2(row && *row->name, qPrintable(colour.name()));
                names.insert(colour.rgb(), QString::fromLatin1(row->name));
            }
        // The hash keys count distinct colours and the set counts distinct names, so equal counts
        // mean no two colours share a name.
        QCOMPARE(names.size(), kTileColourCount);
        const QList<QString> spoken = names.values();
        QCOMPARE(QSet<QString>(spoken.begin(), spoken.end()).size(), kTileColourCount);
    }
};

// QTEST_MAIN creates a GUI application object, which painting text such as the label's digits onto
// images needs.
QTEST_MAIN(TestTileArt)
#include "test_tile_art.moc"
