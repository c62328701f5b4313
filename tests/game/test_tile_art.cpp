// The tiles' faces, judged from the painted pictures: the colour of an edge is
// read from the middle of its trapezoid.

#include "game/TileArt.h"
#include "game/TileText.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

#include <array>
#include <cmath>
#include <functional>

using namespace tintwork;

namespace {

constexpr int N = 5;

// Tile id -> home cell: the board's table, copied here as data.
constexpr std::array<int, 26> kHome{0, 5,  25, 4, 3,  17, 21, 11, 22, 16, 2,  8,  13,
                                    6, 15, 12, 7, 10, 18, 24, 14, 9,  1,  20, 23, 19};

using Edges = std::array<QRgb, 4>;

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
    std::array<Edges, N * N + 1> cells{};
    for (int tile = 1; tile <= N * N; ++tile)
        cells[kHome[tile]] = sampleEdges(renderTile(tile, kHome[tile], tileSize));
    return cells;
}

// CIE L*a*b* of an sRGB colour (D65).
std::array<double, 3> lab(QColor c) {
    auto lin = [](double u) {
        return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
    };
    const double r = lin(c.redF()), g = lin(c.greenF()), b = lin(c.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double colourDistance(QColor p, QColor q) {
    const auto a = lab(p), b = lab(q);
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Counts the arrangements (up to two) in which every pair of touching edges
// matches and exactly the frame-coloured edges lie on the picture's outline.
int countArrangements(const std::array<Edges, N * N + 1>& tiles, QRgb frame) {
    std::array<int, N * N> placed{};
    std::array<bool, N * N + 1> used{};
    int found = 0;
    std::function<void(int)> place = [&](int cell) {
        if (found > 1)
            return;
        if (cell == N * N) {
            ++found;
            return;
        }
        const int r = cell / N, c = cell % N;
        for (int t = 1; t <= N * N; ++t) {
            const Edges& e = tiles[t];
            if (used[t] || (e[EdgeTop] == frame) != (r == 0) ||
                (e[EdgeBottom] == frame) != (r == N - 1) || (e[EdgeLeft] == frame) != (c == 0) ||
                (e[EdgeRight] == frame) != (c == N - 1))
                continue;
            if (c > 0 && tiles[placed[cell - 1]][EdgeRight] != e[EdgeLeft])
                continue;
            if (r > 0 && tiles[placed[cell - N]][EdgeBottom] != e[EdgeTop])
                continue;
            used[t] = true;
            placed[cell] = t;
            place(cell + 1);
            used[t] = false;
        }
    };
    place(0);
    return found;
}

} // namespace

class TestTileArt : public QObject {
    Q_OBJECT

private slots:
    void homeTableIsAPermutation() {
        QSet<int> cells(kHome.begin() + 1, kHome.end());
        QCOMPARE(cells.size(), N * N);
        QVERIFY(!cells.contains(0));
    }

    void solvedPictureMatchesAcrossEveryInnerEdge_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("natural") << kTilePictureSize;
        QTest::newRow("4x") << kTilePictureSize * 4;
        QTest::newRow("stretched") << QSize(90, 41);
    }

    void solvedPictureMatchesAcrossEveryInnerEdge() {
        QFETCH(QSize, size);
        const auto cells = solvedEdges(size);
        int pairs = 0;
        for (int cell = 1; cell <= N * N; ++cell) {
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
        QCOMPARE(pairs, 40);
    }

    void pictureUsesNineteenDistinctColours() {
        const auto cells = solvedEdges(kTilePictureSize);
        QSet<QRgb> colours;
        for (int cell = 1; cell <= N * N; ++cell)
            colours.unite(QSet<QRgb>(cells[cell].begin(), cells[cell].end()));
        QCOMPARE(colours.size(), kTileColourCount);

        // Told apart at a glance: from each other, the board, the outline and the label.
        const QList<QRgb> list = colours.values();
        for (qsizetype i = 0; i < list.size(); ++i) {
            for (QColor other : {kBoardColour, QColor(Qt::black), QColor(Qt::white)})
                QVERIFY2(colourDistance(list[i], other) >= 20, qPrintable(QColor(list[i]).name()));
            for (qsizetype j = i + 1; j < list.size(); ++j)
                QVERIFY2(colourDistance(list[i], list[j]) >= 20,
                         qPrintable(QColor(list[i]).name() + " " + QColor(list[j]).name()));
        }
    }

    void paintingDoesNotDependOnSize() {
        for (int tile = 1; tile <= N * N; ++tile) {
            const Edges small = sampleEdges(renderTile(tile, kHome[tile], kTilePictureSize));
            const Edges large = sampleEdges(renderTile(tile, kHome[tile], kTilePictureSize * 4));
            QCOMPARE(large, small);
        }
    }

    void edgesLeadToTheOneSolution() {
        const auto cells = solvedEdges(kTilePictureSize);
        const QRgb frame = cells[1][EdgeTop];
        std::array<Edges, N * N + 1> tiles{};
        for (int tile = 1; tile <= N * N; ++tile)
            tiles[tile] = cells[kHome[tile]];
        QCOMPARE(countArrangements(tiles, frame), 1);
    }

    void faceHasCutCornersOutlineAndNumberedLabel_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("natural") << kTilePictureSize;
        QTest::newRow("4x") << kTilePictureSize * 4;
    }

    void faceHasCutCornersOutlineAndNumberedLabel() {
        QFETCH(QSize, size);
        const QImage face = renderTile(25, kHome[25], size);
        const int w = face.width(), h = face.height();
        for (QPoint corner :
             {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            QCOMPARE(QColor(face.pixel(corner)), kBoardColour);
        for (QPoint side :
             {QPoint(w / 2, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(0, h / 2)})
            QCOMPARE(QColor(face.pixel(side)), QColor(Qt::black));

        // The label: white around black digits, in the middle.
        const QRect middle(w * 38 / 100, h * 36 / 100, w * 24 / 100, h * 28 / 100);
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
        QImage one(kTilePictureSize, QImage::Format_RGB32), two(one);
        for (auto [image, id] : {std::pair{&one, 12}, std::pair{&two, 21}}) {
            QPainter painter(image);
            paintTile(painter, QRectF(image->rect()), id, edges);
        }
        QVERIFY(one != two);
    }

    void everyColourHasItsOwnName() {
        QHash<QRgb, QString> names;
        for (int cell = 1; cell <= N * N; ++cell)
            for (const QColor& colour : tileEdgeColours(cell)) {
                const QString name = tileColourName(colour);
                QVERIFY2(!name.isEmpty(), qPrintable(colour.name()));
                names.insert(colour.rgb(), name);
            }
        QCOMPARE(names.size(), kTileColourCount);
        const QList<QString> spoken = names.values();
        QCOMPARE(QSet<QString>(spoken.begin(), spoken.end()).size(), kTileColourCount);
        QCOMPARE(tileColourName(QColor(1, 2, 3)), QString());
    }

    // A fixture arrangement: a few tiles on cells of a scrambled board.
    void tileTexts_data() {
        QTest::addColumn<int>("tile");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("corner tile away")
            << 1 << 1 << "Tile 1, on cell 1: top navy, right navy, bottom sand, left violet"
            << "Not on its home cell"
            << "Top navy, right navy, bottom sand, left violet";
        QTest::newRow("frame tile away")
            << 7 << 3 << "Tile 7, on cell 3: top pink, right mint, bottom teal, left navy"
            << "Not on its home cell"
            << "Top pink, right mint, bottom teal, left navy";
        QTest::newRow("inner tile home")
            << 13 << 6 << "Tile 13, on cell 6: top lime, right red, bottom pink, left navy"
            << "On its home cell"
            << "Top lime, right red, bottom pink, left navy";
        QTest::newRow("inner tile away")
            << 21 << 25
            << "Tile 21, on cell 25: top peach, right lavender, bottom sage, left yellow"
            << "Not on its home cell"
            << "Top peach, right lavender, bottom sage, left yellow";
        QTest::newRow("last tile home")
            << 25 << 19
            << "Tile 25, on cell 19: top yellow, right peach, bottom brown, left burgundy"
            << "On its home cell"
            << "Top yellow, right peach, bottom brown, left burgundy";
    }

    void tileTexts() {
        QFETCH(int, tile);
        QFETCH(int, cell);
        QFETCH(QString, name);
        QFETCH(QString, home);
        QFETCH(QString, toolTip);
        QCOMPARE(tileAccessibleName(tile, cell), name);
        QCOMPARE(tileHomeText(tile, cell), home);
        QCOMPARE(tileToolTip(tile), toolTip);
    }
};

QTEST_MAIN(TestTileArt)
#include "test_tile_art.moc"
