// Screen arithmetic every window shares: twips to pixels, and where a window
// opens on the screen.
#include "app/ScreenUnits.h"

#include <QtTest>

using namespace tintwork::layout;

// Checks the layout arithmetic of ScreenUnits against figures worked by hand. Each test is
// table-driven: a _data slot lists the rows, and the slot of the same name fetches and checks
// them.
class TestScreenUnits : public QObject {
    Q_OBJECT
private slots:
    void centring_data() {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("topLeft");
        // Half the spare room on each axis: (1280 − 300) / 2 = 490 and (1024 − 324) / 2 = 350.
        QTest::newRow("even") << QSize(300, 324) << QRect(0, 0, 1280, 1024) << QPoint(490, 350);
        // (1280 − 307) / 2 = 486.5 gives 486, and (1024 − 325) / 2 = 349.5 gives 349.
        QTest::newRow("odd: halves round down")
            << QSize(307, 325) << QRect(0, 0, 1280, 1024) << QPoint(486, 349);
        // The area's corner is added: 100 + (800 − 300) / 2 = 350 and 50 + (600 − 300) / 2 = 200.
        QTest::newRow("area with an offset")
            << QSize(300, 300) << QRect(100, 50, 800, 600) << QPoint(350, 200);
        // Negative room rounds down, not toward zero: (1280 − 1301) / 2 = −10.5 gives −11, while
        // (1024 − 1000) / 2 = 12.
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
        // The frame, 302 x 212 with its decoration, is centred over the screen: (640 − 302) / 2 =
        // 169 and (512 − 212) / 2 = 150.
        QTest::newRow("fits: kept, centred") << QSize(300, 200) << QSize(2, 12) << screen << screen
                                             << QSize(300, 200) << QPoint(169, 150);
        // The width is cut to the room, 640 − 10 = 630, while 460 fits in 512 − 30. Centring the
        // 640 x 490 frame over the rectangle gives x 167 − 167.5, pulled to 0, and y 106 + (300 −
        // 490) / 2 = 11.
        QTest::newRow("wider than the screen: reduced, inside")
            << QSize(680, 460) << QSize(10, 30) << QRect(167, 106, 305, 300) << screen
            << QSize(630, 460) << QPoint(0, 11);
        QTest::newRow("larger both ways: the room exactly")
            << QSize(800, 600) << QSize(10, 30) << screen << screen << QSize(630, 482)
            << QPoint(0, 0);
        // Centred over the rectangle, the frame would start at 500, 430 and run past 640 x 512, so
        // it is pushed back to 640 − 200 = 440 and 512 − 100 = 412.
        QTest::newRow("centred over a window by the corner: moved inside")
            << QSize(200, 100) << QSize(0, 0) << QRect(550, 450, 100, 60) << screen
            << QSize(200, 100) << QPoint(440, 412);
        QTest::newRow("over a window past the top left: moved inside")
            << QSize(200, 100) << QSize(4, 20) << QRect(-300, -200, 100, 60) << screen
            << QSize(200, 100) << QPoint(0, 0);
        // The height room is the area's 994 less 20 of decoration, 974, and the top stays at the
        // area's 30.
        QTest::newRow("area below a panel")
            << QSize(300, 1000) << QSize(0, 20) << QRect(0, 30, 1280, 994)
            << QRect(0, 30, 1280, 994) << QSize(300, 974) << QPoint(490, 30);
        // The room, 10 − 20, is negative, so the size stops at 1 x 1.
        QTest::newRow("room smaller than the decoration: one pixel")
            << QSize(300, 200) << QSize(20, 40) << QRect(0, 0, 10, 30) << QRect(0, 0, 10, 30)
            << QSize(1, 1) << QPoint(0, 0);
        // An empty area turns off both the reduction and the pull inside: (640 − 690) / 2 = −25
        // stays.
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
        // The rows imply 15 twips per pixel: 5730 / 15 = 382, 1812 / 15 = 120.8 gives 121, and
        // 22.5 / 15 = 1.5 gives 2.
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
        // 4290 / 15 = 286, 1950 / 15 = 130, 1260 / 15 = 84 and 345 / 15 = 23.
        QTest::newRow("about box OK") << QRect(4290, 1950, 1260, 345) << QRect(286, 130, 84, 23);
        QTest::newRow("each value to its nearest pixel")
            << QRect(22, 23, 7, 8) << QRect(1, 2, 0, 1); // 1.47, 1.53, 0.47, 0.53
        // 3225 / 15 = 215 and 1275 / 15 = 85, each rounded on its own.
        QTest::newRow("splash frame") << QRect(240, 60, 3225, 1275) << QRect(16, 4, 215, 85);
    }
    void twipsRectangleToPixels() {
        QFETCH(QRect, twips);
        QTEST(toPixels(twips), "pixels");
    }
};

// Runs under a QCoreApplication, since these slots open no windows.
QTEST_GUILESS_MAIN(TestScreenUnits)
#include "test_screen_units.moc"
