#include "game/FrameSizer.h"

#include <QtTest>

using namespace tintwork::layout;

Q_DECLARE_METATYPE(tintwork::layout::TileSize)

namespace {

// What the rule makes of a frame, in pixels.
int ruleHeightForWidth(int width) {
    const float tile = std::floor((toTwips(width) - 600) / 5);
    return toPixels(5 * std::floor(0.75f * tile) + 1500);
}
int ruleWidthForHeight(int height) {
    const float tile = std::floor((toTwips(height) - 1500) / 5);
    return toPixels(5 * std::floor(tile * 4 / 3) + 600);
}

const QSize kBuilt(305, 300);
const QSize kScreenRoom(1278, 999);

// A drag by the pointer through `steps`, then its end.
std::optional<QSize> drag(FrameSizer& sizer, const QList<QSize>& steps) {
    for (const QSize& step : steps)
        sizer.given(WindowState::Normal, step, true);
    return sizer.dragEnded(steps.last(), kScreenRoom);
}

} // namespace

class TestFrameSizer : public QObject {
    Q_OBJECT
private slots:
    // The extent the player dragged keeps the size the pointer left it at; the
    // rule gives the other. A corner changes both: the width decides.
    void dragEndsWithTheRule_data() {
        QTest::addColumn<QList<QSize>>("steps");
        QTest::addColumn<QSize>("asked");
        QTest::newRow("right edge") << QList<QSize>{{350, 300}, {480, 300}, {573, 300}}
                                    << QSize(573, ruleHeightForWidth(573));
        QTest::newRow("bottom edge")
            << QList<QSize>{{305, 340}, {305, 400}} << QSize(ruleWidthForHeight(400), 400);
        QTest::newRow("corner") << QList<QSize>{{400, 320}, {455, 390}}
                                << QSize(455, ruleHeightForWidth(455));
        QTest::newRow("bottom edge, up again after a detour")
            << QList<QSize>{{305, 600}, {305, 420}} << QSize(ruleWidthForHeight(420), 420);
        QTest::newRow("right edge beyond the room: the largest that fits")
            << QList<QSize>{{900, 300}, {1278, 300}} << QSize(1239, 999);
    }
    void dragEndsWithTheRule() {
        QFETCH(QList<QSize>, steps);
        QFETCH(QSize, asked);
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QCOMPARE(drag(sizer, steps), std::optional<QSize>(asked));
        QVERIFY(!sizer.dragging());
        // The window manager gives the size asked for: laid out with the rule's
        // tile, which fills the frame, and no further size asked for.
        const TileSize tile = *sizer.given(WindowState::Normal, asked, false);
        QCOMPARE(QSize(toPixels(5 * tile.width + 600), toPixels(5 * tile.height + 1500)), asked);
        QCOMPARE(sizer.dragEnded(asked, kScreenRoom), std::nullopt);
        QCOMPARE(sizer.LastWidth, toTwips(asked.width()));
    }

    // During the drag the board is laid out as large as it fits the size given.
    void duringTheDragTheBoardFits() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        const TileSize tile = *sizer.given(WindowState::Normal, {700, 320}, true);
        QVERIFY(sizer.dragging());
        QCOMPARE(tile, (TileSize{880, 660})); // by the height: Int((4800 - 1500) / 5) = 660
    }

    void dragBackToItsStartAsksNothing() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QCOMPARE(drag(sizer, {{400, 300}, kBuilt}), std::nullopt);
        QCOMPARE(sizer.tileFor(kBuilt), (TileSize{795, 600}));
    }

    // Sizes the window manager sets by itself (tiling, a size kept instead of
    // the rule's, a restore) are never answered, whichever extent they change;
    // the board is laid out in them as large as it fits, never smaller than built.
    void imposedSizesAreKept_data() {
        QTest::addColumn<QSize>("given");
        QTest::addColumn<TileSize>("tile");
        QTest::newRow("tiled, the whole screen") << QSize(1280, 1000) << TileSize{3600, 2700};
        QTest::newRow("wider than the rule") << QSize(340, 300) << TileSize{800, 600};
        QTest::newRow("taller than the rule") << QSize(305, 500) << TileSize{795, 600};
        QTest::newRow("smaller than the smallest frame") << QSize(200, 150) << TileSize{795, 600};
    }
    void imposedSizesAreKept() {
        QFETCH(QSize, given);
        QFETCH(TileSize, tile);
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QCOMPARE(sizer.given(WindowState::Normal, given, false), std::optional<TileSize>(tile));
        QVERIFY(!sizer.dragging());
        QCOMPARE(sizer.dragEnded(given, kScreenRoom), std::nullopt);
        QCOMPARE(sizer.LastWidth, toTwips(given.width()));
        QCOMPARE(sizer.LastHeight, int(toTwips(given.height())));
    }

    // The rule's size refused (a tiling window manager keeps its own): that size
    // is laid out, and no second request follows.
    void refusedRequestIsNotRepeated() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QVERIFY(drag(sizer, {{573, 300}}));
        QCOMPARE(sizer.given(WindowState::Normal, {573, 300}, false),
                 std::optional<TileSize>(tileFitting(toTwips(573), toTwips(300), 5)));
        QCOMPARE(sizer.dragEnded({573, 300}, kScreenRoom), std::nullopt);
    }

    // Maximized (or full screen): the extent sets the tile, as far as the board
    // fits; the normal size stays what the next drag starts from, and a restore
    // to it lays the board out as before.
    void maximizeAndRestore_data() {
        QTest::addColumn<QSize>("maximized");
        QTest::addColumn<TileSize>("tile");
        QTest::newRow("landscape") << QSize(1280, 1000) << TileSize{2700, 2025};
        QTest::newRow("portrait: limited by the width") << QSize(600, 1400) << TileSize{1680, 1260};
        QTest::newRow("small screen: the built tile") << QSize(300, 260) << TileSize{795, 600};
    }
    void maximizeAndRestore() {
        QFETCH(QSize, maximized);
        QFETCH(TileSize, tile);
        FrameSizer sizer(5, {795, 600}, kBuilt);
        const std::optional<QSize> asked = drag(sizer, {{573, 300}});
        const TileSize normal = *sizer.given(WindowState::Normal, *asked, false);
        // A maximise that arrives as a size first, its state after it.
        sizer.given(WindowState::Normal, maximized, false);
        QCOMPARE(sizer.given(WindowState::Maximized, maximized, false),
                 std::optional<TileSize>(tile));
        QCOMPARE(sizer.given(WindowState::Normal, *asked, false), std::optional<TileSize>(normal));
        QCOMPARE(sizer.LastWidth, toTwips(asked->width()));
        QCOMPARE(sizer.given(WindowState::Minimized, *asked, false), std::nullopt);
    }

    // A drag the window manager ends in a maximise is no drag of the normal frame.
    void maximizeDuringADragEndsIt() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        sizer.given(WindowState::Normal, {400, 300}, true);
        sizer.given(WindowState::Maximized, {1280, 1000}, true);
        QVERIFY(!sizer.dragging());
        QCOMPARE(sizer.dragEnded({1280, 1000}, kScreenRoom), std::nullopt);
    }

    // Whatever the frame's size, the rule's frame for the tile laid out fits in it.
    void fittingTileFitsEveryFrame() {
        for (int w = 305; w <= 1600; w += 7)
            for (int h = 300; h <= 1200; h += 11) {
                const TileSize t = tileFitting(toTwips(w), toTwips(h), 5);
                QVERIFY2(toPixels(5 * t.width + 600) <= w && toPixels(5 * t.height + 1500) <= h,
                         qPrintable(QStringLiteral("%1x%2").arg(w).arg(h)));
                // A shape of the rule: by the width, by the height, or the built tile.
                QVERIFY(t.height == std::floor(0.75f * t.width) ||
                        t.width == std::floor(t.height * 4 / 3) || (t == TileSize{795, 600}));
            }
    }
};

QTEST_MAIN(TestFrameSizer)
#include "test_frame_sizer.moc"
