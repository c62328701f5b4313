// What a tile tells a player who cannot tell its colours apart: its name for a
// screen reader, whether it is home, and its tooltip.

#include "game/TileText.h"

#include <QTest>

using namespace tintwork;

// Each row of tileTexts_data pairs a tile id with the cell it sits on, and QtTest runs tileTexts
// once per row, comparing the three texts for that placement.
class TestTileText : public QObject {
    Q_OBJECT

private slots:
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
        // Tile 13 counts as home on cell 6, and tile 21 counts as away on cell 25, so a tile's
        // home cell is not simply the cell that carries its number.
        QTest::newRow("inner tile home")
            << 13 << 6 << "Tile 13, on cell 6: top lime, right red, bottom pink, left navy"
            << "On its home cell"
            << "Top lime, right red, bottom pink, left navy";
        QTest::newRow("inner tile away")
            << 21 << 25
            << "Tile 21, on cell 25: top clay, right lavender, bottom sea green, left yellow"
            << "Not on its home cell"
            << "Top clay, right lavender, bottom sea green, left yellow";
        QTest::newRow("last tile home")
            << 25 << 19
            << "Tile 25, on cell 19: top yellow, right clay, bottom brown, left burgundy"
            << "On its home cell"
            << "Top yellow, right clay, bottom brown, left burgundy";
    }

    void tileTexts() {
        QFETCH(int, tile);
        QFETCH(int, cell);
        QFETCH(QString, name);
        QFETCH(QString, home);
        QFETCH(QString, toolTip);
        // The name and home text depend on both tile and cell, but the tooltip takes only the
        // tile: it lists the same colours as the name, without the "Tile N, on cell M: " prefix
        // and with a capital first letter.
        QCOMPARE(tileAccessibleName(tile, cell), name);
        QCOMPARE(tileHomeText(tile, cell), home);
        QCOMPARE(tileToolTip(tile), toolTip);
    }
};

// The texts need no window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTileText)
#include "test_tile_text.moc"
