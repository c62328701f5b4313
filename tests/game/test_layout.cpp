/*
 * Checks the board layout functions from Layout.h against worked figures, all for a five-by-five
 * grid with built tiles of 795 by 600 layout units. The tests cover tile placement and pixel
 * rectangles, then the initial frame for a given screen. They then cover resizeFrame's choice of
 * tiles and frame as a window is dragged or changes state. Last comes fitFrame's shrinking of an
 * over-large result to the screen's room, whose output is fed back through resizeFrame to show it
 * is stable.
 */
#include "game/Layout.h"

#include <QtTest>

using namespace tintwork::layout;

// These enums are registered so they can be held in QVariant, which QTest data columns and QFETCH
// require.
Q_DECLARE_METATYPE(tintwork::layout::WindowState)
Q_DECLARE_METATYPE(tintwork::layout::Driver)

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    // Cells are numbered from 1 in rows, so cell 25 sits four columns right and four rows down of
    // cell 1. The pixel rectangles equal the layout values divided by 15 (195 → 13, 795 → 53, 600
    // → 40). Cell 7 is row 1, column 1, so its left is (195 + 795) / 15 = 66 and its top (195 +
    // 600) / 15 = 53.
    void tilePositions() {
        const TileSize built{795, 600};
        QCOMPARE(tileLeft(1, 5, 795), 195.f);
        QCOMPARE(tileTop(1, 5, 600), 195.f);
        QCOMPARE(tileLeft(25, 5, 795), 195.f + 4 * 795);
        QCOMPARE(tileTop(25, 5, 600), 195.f + 4 * 600);
        QCOMPARE(boardWidth(5, 795), 4175.f);
        QCOMPARE(boardHeight(5, 600), 3200.f);
        QCOMPARE(tileRectPixels(1, 5, built), QRect(13, 13, 53, 40));
        QCOMPARE(tileRectPixels(7, 5, built), QRect(66, 53, 53, 40));
    }

    void tilesMeetWithoutGapsAtAnyScale() {
        // Widths step by 37 from the built 795, so tile sizes are rarely whole pixels and rounding
        // could open gaps. The height keeps the 3:4 ratio, rounded down.
        for (float w = 795; w < 3000; w += 37) {
            const TileSize t{w, std::floor(0.75f * w)};
            for (int cell = 1; cell <= 24; ++cell) {
                // A multiple of 5 ends its row, so the next cell starts the following row and is
                // not its right-hand neighbour.
                if (cell % 5 == 0)
                    continue;
                // QRect::right() is left + width − 1, so neighbours touch exactly when one's right
                // plus one is the other's left.
                QCOMPARE(tileRectPixels(cell, 5, t).right() + 1,
                         tileRectPixels(cell + 1, 5, t).left());
            }
        }
    }

    void initialFrame_data() {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QSizeF>("frame");
        // Both a roomy screen and a narrow one that still fits the grid give the full 4575 by 4500
        // frame. A screen smaller than the grid gets a frame equal to the screen.
        QTest::newRow("large screen") << QSizeF(19200, 14400) << QSizeF(4575, 4500);
        QTest::newRow("narrow screen: grid fits, allowance does not")
            << QSizeF(4200, 14400) << QSizeF(4575, 4500);
        QTest::newRow("grid wider than screen") << QSizeF(3900, 2900) << QSizeF(3900, 2900);
    }
    void initialFrame() {
        QFETCH(QSizeF, screen);
        QFETCH(QSizeF, frame);
        QCOMPARE(initialFrameSize(5, {795, 600}, screen), frame);
    }

    void resizeRule_data() {
        QTest::addColumn<WindowState>("state");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<float>("tileWidth");
        QTest::addColumn<float>("tileHeight");
        QTest::addColumn<float>("frameWidth");
        QTest::addColumn<float>("frameHeight");
        QTest::addColumn<bool>("layout");
        // In the normal rows the figures fit frame width = 5 × tile width + 600, frame height = 5
        // × tile height + 1500 and tile height = floor(0.75 × tile width). For example, width 8600
        // gives tiles (8600 − 600) / 5 = 1600 by 1200 and a frame height of 7500.
        const auto N = WindowState::Normal;
        // Last laid out at 4575 x 4500 with the built tiles.
        QTest::newRow("width-driven")
            << N << 8600.f << 4500.f << 1600.f << 1200.f << 8600.f << 7500.f << true;
        // Both sides grow, but the tiles follow the width, (6600 − 600) / 5 = 1200, and the height
        // is recomputed to 6000 rather than kept at the dragged 9000.
        QTest::newRow("width and height: width decides")
            << N << 6600.f << 9000.f << 1200.f << 900.f << 6600.f << 6000.f << true;
        // The width equals the last width, so only the height changed: (6000 − 1500) / 5 = 900
        // high, hence 1200 wide and a 6600 by 6000 frame.
        QTest::newRow("height-driven")
            << N << 4575.f << 6000.f << 1200.f << 900.f << 6600.f << 6000.f << true;
        // Dragging below the last frame on either side returns the built tiles and the 4575 by
        // 4500 frame, still asking for a layout.
        QTest::newRow("narrower snaps")
            << N << 3000.f << 4500.f << 795.f << 600.f << 4575.f << 4500.f << true;
        QTest::newRow("exactly the smallest width snaps")
            << N << 4574.f << 9000.f << 795.f << 600.f << 4575.f << 4500.f << true;
        QTest::newRow("lower snaps")
            << N << 4575.f << 3000.f << 795.f << 600.f << 4575.f << 4500.f << true;
        QTest::newRow("unchanged: layout only")
            << N << 4575.f << 4500.f << 795.f << 600.f << 4575.f << 4500.f << true;
        // A minimized window asks for no layout and reports the dragged size back unchanged.
        QTest::newRow("minimized: nothing") << WindowState::Minimized << 2000.f << 400.f << 795.f
                                            << 600.f << 2000.f << 400.f << false;
        // When maximized, the frame stays at the given size and only the tiles change, never below
        // the built 795 by 600, as the next row shows.
        QTest::newRow("maximized: extent sets tiles, frame kept")
            << WindowState::Maximized << 28800.f << 15000.f << 2700.f << 2025.f << 28800.f
            << 15000.f << true;
        QTest::newRow("maximized on a small screen: floor")
            << WindowState::Maximized << 9000.f << 4000.f << 795.f << 600.f << 9000.f << 4000.f
            << true;
    }
    void resizeRule() {
        QFETCH(WindowState, state);
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(float, tileWidth);
        QFETCH(float, tileHeight);
        QFETCH(float, frameWidth);
        QFETCH(float, frameHeight);
        QFETCH(bool, layout);
        // Every row starts from the same last frame and built tiles, and maximizedExtent is fed
        // the row's height.
        const ResizeOutcome out = resizeFrame({.state = state,
                                               .width = width,
                                               .height = height,
                                               .lastWidth = 4575,
                                               .lastHeight = 4500,
                                               .maximizedExtent = height,
                                               .current = {795, 600}},
                                              5);
        QCOMPARE(out.layout, layout);
        QCOMPARE(out.tile.width, tileWidth);
        QCOMPARE(out.tile.height, tileHeight);
        QCOMPARE(out.frameWidth, frameWidth);
        QCOMPARE(out.frameHeight, frameHeight);
    }

    // A rule result that does not fit the screen's room becomes the largest
    // result of the same rule that does; sizes in pixels.
    void fitToRoom_data() {
        QTest::addColumn<bool>("byHeight");
        QTest::addColumn<int>("extent"); // the dragged extent
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("frame");
        // Pixel sizes go through toTwips, and 573 pixels round-trips unchanged, so a frame that
        // fits the room is kept as asked.
        QTest::newRow("fits: kept") << false << 573 << QSize(1280, 1024) << QSize(573, 500);
        QTest::newRow("width-driven, too tall")
            << false << 1278 << QSize(1278, 999) << QSize(1239, 999);
        QTest::newRow("width-driven, too wide and too tall")
            << false << 1500 << QSize(1278, 999) << QSize(1239, 999);
        QTest::newRow("height-driven, too wide")
            << true << 1200 << QSize(1280, 1000) << QSize(1240, 1000);
        // Even with the room one pixel short, the result stays at the smallest frame, 305 by 300
        // pixels, which is 4575 by 4500 converted.
        QTest::newRow("height-driven, room just below the smallest frame")
            << true << 1200 << QSize(304, 299) << QSize(305, 300);
        QTest::newRow("width-driven, no room")
            << false << 700 << QSize(100, 100) << QSize(305, 300);
    }
    void fitToRoom() {
        QFETCH(bool, byHeight);
        QFETCH(int, extent);
        QFETCH(QSize, room);
        QFETCH(QSize, frame);
        const float last = 4575;
        const float dragged = toTwips(extent);
        // When byHeight is set, the width stays at the last laid-out width so the height decides.
        // Otherwise the height stays at its last value and the width decides.
        const ResizeOutcome asked = resizeFrame({.width = byHeight ? last : dragged,
                                                 .height = byHeight ? dragged : 4500,
                                                 .lastWidth = last,
                                                 .lastHeight = 4500,
                                                 .current = {795, 600}},
                                                5);
        const ResizeOutcome fitted =
            fitFrame(asked, QSizeF(toTwips(room.width()), toTwips(room.height())), 5);
        QCOMPARE(QSize(toPixels(fitted.frameWidth), toPixels(fitted.frameHeight)), frame);
        // Fitting must keep the side that drove the resize. The check below feeds the fitted frame
        // back with lastWidth equal to its width when the height drove, so the height decides
        // again. Otherwise it uses -1, which no frame width equals, so the width decides.
        QCOMPARE(fitted.driver, asked.driver);
        // The fitted frame is one the rule keeps: laying it out again changes nothing.
        const ResizeOutcome again = resizeFrame({.width = fitted.frameWidth,
                                                 .height = fitted.frameHeight,
                                                 .lastWidth = byHeight ? fitted.frameWidth : -1,
                                                 .lastHeight = -1,
                                                 .current = fitted.tile},
                                                5);
        QCOMPARE(again.frameWidth, fitted.frameWidth);
        QCOMPARE(again.frameHeight, fitted.frameHeight);
        QCOMPARE(again.tile, fitted.tile);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since the layout arithmetic paints
// nothing.
QTEST_GUILESS_MAIN(TestLayout)
#include "test_layout.moc"
