#include "game/Layout.h"

#include <QtTest>

using namespace tintwork::layout;

Q_DECLARE_METATYPE(tintwork::layout::WindowState)
Q_DECLARE_METATYPE(tintwork::layout::Driver)

class TestLayout : public QObject {
    Q_OBJECT
private slots:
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
        for (float w = 795; w < 3000; w += 37) {
            const TileSize t{w, std::floor(0.75f * w)};
            for (int cell = 1; cell <= 24; ++cell) {
                if (cell % 5 == 0)
                    continue;
                QCOMPARE(tileRectPixels(cell, 5, t).right() + 1,
                         tileRectPixels(cell + 1, 5, t).left());
            }
        }
    }

    void initialFrame_data() {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QSizeF>("frame");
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
        const auto N = WindowState::Normal;
        // Last laid out at 4575 x 4500 with the built tiles.
        QTest::newRow("width-driven")
            << N << 8600.f << 4500.f << 1600.f << 1200.f << 8600.f << 7500.f << true;
        QTest::newRow("width and height: width decides")
            << N << 6600.f << 9000.f << 1200.f << 900.f << 6600.f << 6000.f << true;
        QTest::newRow("height-driven")
            << N << 4575.f << 6000.f << 1200.f << 900.f << 6600.f << 6000.f << true;
        QTest::newRow("narrower snaps")
            << N << 3000.f << 4500.f << 795.f << 600.f << 4575.f << 4500.f << true;
        QTest::newRow("exactly the smallest width snaps")
            << N << 4574.f << 9000.f << 795.f << 600.f << 4575.f << 4500.f << true;
        QTest::newRow("lower snaps")
            << N << 4575.f << 3000.f << 795.f << 600.f << 4575.f << 4500.f << true;
        QTest::newRow("unchanged: layout only")
            << N << 4575.f << 4500.f << 795.f << 600.f << 4575.f << 4500.f << true;
        QTest::newRow("minimized: nothing") << WindowState::Minimized << 2000.f << 400.f << 795.f
                                            << 600.f << 2000.f << 400.f << false;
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
        QTest::newRow("fits: kept") << false << 573 << QSize(1280, 1024) << QSize(573, 500);
        QTest::newRow("width-driven, too tall")
            << false << 1278 << QSize(1278, 999) << QSize(1239, 999);
        QTest::newRow("width-driven, too wide and too tall")
            << false << 1500 << QSize(1278, 999) << QSize(1239, 999);
        QTest::newRow("height-driven, too wide")
            << true << 1200 << QSize(1280, 1000) << QSize(1240, 1000);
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
        const ResizeOutcome asked = resizeFrame({.width = byHeight ? last : dragged,
                                                 .height = byHeight ? dragged : 4500,
                                                 .lastWidth = last,
                                                 .lastHeight = 4500,
                                                 .current = {795, 600}},
                                                5);
        const ResizeOutcome fitted =
            fitFrame(asked, QSizeF(toTwips(room.width()), toTwips(room.height())), 5);
        QCOMPARE(QSize(toPixels(fitted.frameWidth), toPixels(fitted.frameHeight)), frame);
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

    void centring_data() {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("even") << QSize(300, 324) << QRect(0, 0, 1280, 1024) << QPoint(490, 350);
        QTest::newRow("odd: halves round down")
            << QSize(307, 325) << QRect(0, 0, 1280, 1024) << QPoint(486, 349);
        QTest::newRow("area with an offset")
            << QSize(300, 300) << QRect(100, 50, 800, 600) << QPoint(350, 200);
        QTest::newRow("larger than the area")
            << QSize(1301, 1000) << QRect(0, 0, 1280, 1024) << QPoint(-11, 12);
    }
    void centring() {
        QFETCH(QSize, outer);
        QFETCH(QRect, area);
        QFETCH(QPoint, topLeft);
        QCOMPARE(centredTopLeft(outer, area), topLeft);
    }

    void placement_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("decoration");
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("placedSize");
        QTest::addColumn<QPoint>("topLeft");
        const QRect screen(0, 0, 640, 512); // 1280 x 1024 at a scale factor of 2
        QTest::newRow("fits: kept, centred") << QSize(300, 200) << QSize(2, 12) << screen << screen
                                             << QSize(300, 200) << QPoint(169, 150);
        QTest::newRow("wider than the screen: reduced, inside")
            << QSize(680, 460) << QSize(10, 30) << QRect(167, 106, 305, 300) << screen
            << QSize(630, 460) << QPoint(0, 11);
        QTest::newRow("larger both ways: the room exactly")
            << QSize(800, 600) << QSize(10, 30) << screen << screen << QSize(630, 482)
            << QPoint(0, 0);
        QTest::newRow("centred over a window by the corner: moved inside")
            << QSize(200, 100) << QSize(0, 0) << QRect(550, 450, 100, 60) << screen
            << QSize(200, 100) << QPoint(440, 412);
        QTest::newRow("over a window past the top left: moved inside")
            << QSize(200, 100) << QSize(4, 20) << QRect(-300, -200, 100, 60) << screen
            << QSize(200, 100) << QPoint(0, 0);
        QTest::newRow("area below a panel")
            << QSize(300, 1000) << QSize(0, 20) << QRect(0, 30, 1280, 994)
            << QRect(0, 30, 1280, 994) << QSize(300, 974) << QPoint(490, 30);
        QTest::newRow("room smaller than the decoration: one pixel")
            << QSize(300, 200) << QSize(20, 40) << QRect(0, 0, 10, 30) << QRect(0, 0, 10, 30)
            << QSize(1, 1) << QPoint(0, 0);
        QTest::newRow("no screen known: kept, centred")
            << QSize(680, 460) << QSize(10, 30) << QRect(0, 0, 640, 512) << QRect()
            << QSize(680, 460) << QPoint(-25, 11);
    }
    void placement() {
        QFETCH(QSize, size);
        QFETCH(QSize, decoration);
        QFETCH(QRect, over);
        QFETCH(QRect, area);
        QFETCH(QSize, placedSize);
        QFETCH(QPoint, topLeft);
        const Placement placed = placeWindow(size, decoration, over, area);
        QCOMPARE(placed.size, placedSize);
        QCOMPARE(placed.topLeft, topLeft);
    }

    // Every window converts its design by this one function: to the nearest
    // pixel, so the dialogs' design figures (all whole or below a half pixel
    // over) keep the sizes they were drawn at.
    void twipsToPixels_data() {
        QTest::addColumn<float>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("zero") << 0.0f << 0;
        QTest::newRow("7 twips: below a half") << 7.0f << 0;
        QTest::newRow("8 twips: above a half") << 8.0f << 1;
        QTest::newRow("a half rounds away from zero") << 22.5f << 2;
        QTest::newRow("about box width") << 5730.0f << 382;
        QTest::newRow("splash client height") << 2055.0f << 137;
        QTest::newRow("entry form frame height") << 1812.0f << 121;
        QTest::newRow("entry form field top") << 1320.0f << 88;
        QTest::newRow("board tile") << 795.0f << 53;
    }
    void twipsToPixels() {
        QFETCH(float, twips);
        QTEST(toPixels(twips), "pixels");
    }

    // A control's design rectangle: each of its four values on its own, so a
    // control keeps its designed size wherever it stands.
    void twipsRectangleToPixels_data() {
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("about box OK") << QRect(4290, 1950, 1260, 345) << QRect(286, 130, 84, 23);
        QTest::newRow("each value to its nearest pixel")
            << QRect(22, 23, 7, 8) << QRect(1, 2, 0, 1); // 1.47, 1.53, 0.47, 0.53
        QTest::newRow("splash frame") << QRect(240, 60, 3225, 1275) << QRect(16, 4, 215, 85);
    }
    void twipsRectangleToPixels() {
        QFETCH(QRect, twips);
        QTEST(toPixels(twips), "pixels");
    }
};

QTEST_GUILESS_MAIN(TestLayout)
#include "test_layout.moc"
