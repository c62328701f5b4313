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

// A resize by the pointer through `steps`, then the quiet period that ends it;
// `seen`: the button is seen held (X11), else only the sizes tell (a Wayland
// compositor, an outline-resizing window manager).
std::optional<QSize> drag(FrameSizer& sizer, const QList<QSize>& steps, bool seen = true) {
    qint64 ms = 1000;
    for (const QSize& step : steps)
        sizer.given(WindowState::Normal, step, seen, ms += 20);
    return sizer.settled(steps.last(), kScreenRoom);
}

} // namespace

class TestFrameSizer : public QObject {
    Q_OBJECT
private slots:
    // The extent the player dragged keeps the size the pointer left it at; the
    // rule gives the other. A corner changes both: the width decides.
    void dragEndsWithTheRule_data() {
        QTest::addColumn<QList<QSize>>("steps");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<QSize>("asked");
        const auto row = [](const char* name, const QList<QSize>& steps, QSize asked) {
            for (const bool seen : {true, false})
                QTest::addRow("%s, button %s", name, seen ? "seen" : "unseen")
                    << steps << seen << asked;
        };
        row("right edge", {{350, 300}, {480, 300}, {573, 300}}, {573, ruleHeightForWidth(573)});
        row("bottom edge", {{305, 340}, {305, 400}}, {ruleWidthForHeight(400), 400});
        row("corner", {{400, 320}, {455, 390}}, {455, ruleHeightForWidth(455)});
        row("bottom edge, up again after a detour", {{305, 600}, {305, 420}},
            {ruleWidthForHeight(420), 420});
        row("right edge beyond the room: the largest that fits", {{900, 300}, {1278, 300}},
            {1239, 999});
        // An outline-resizing window manager gives one size, after the release.
        row("outline", {{455, 390}}, {455, ruleHeightForWidth(455)});
    }
    void dragEndsWithTheRule() {
        QFETCH(QList<QSize>, steps);
        QFETCH(bool, seen);
        QFETCH(QSize, asked);
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QCOMPARE(drag(sizer, steps, seen), std::optional<QSize>(asked));
        QVERIFY(!sizer.resizing());
        // The window manager gives the size asked for: laid out with the rule's
        // tile, which fills the frame, and no further size asked for.
        const TileSize tile = *sizer.given(WindowState::Normal, asked, false, 0);
        QCOMPARE(QSize(toPixels(5 * tile.width + 600), toPixels(5 * tile.height + 1500)), asked);
        QVERIFY(!sizer.waiting());
        QCOMPARE(sizer.settled(asked, kScreenRoom), std::nullopt);
        QCOMPARE(sizer.LastWidth, toTwips(asked.width()));
    }

    // During the drag the board is laid out as large as it fits the size given.
    void duringTheDragTheBoardFits() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        const TileSize tile = *sizer.given(WindowState::Normal, {700, 320}, true, 0);
        QVERIFY(sizer.resizing());
        QCOMPARE(tile, (TileSize{880, 660})); // by the height: Int((4800 - 1500) / 5) = 660
    }

    // The quiet period that ends a resize outlasts its longest gap between
    // sizes, twice over, and is never shorter than kQuietMs; a new resize
    // measures afresh.
    // Where the button was seen held, the window manager's pace decides
    // (bounded both ways): its last size comes at the release.
    void quietPeriodOutlastsTheGaps_data() {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<int>("quiet");
        QTest::newRow("one size, as an outline's")
            << QList<int>{500} << false << FrameSizer::kQuietMs;
        QTest::newRow("an idle machine's frames")
            << QList<int>{500, 517, 534, 567} << false << FrameSizer::kQuietMs;
        QTest::newRow("a busy machine") << QList<int>{500, 600, 1500, 2400} << false << 1800;
        QTest::newRow("the button seen held, an idle machine")
            << QList<int>{500, 517, 534, 567} << true << FrameSizer::kReleasedQuietMs;
        QTest::newRow("the button seen held, a busy window manager")
            << QList<int>{500, 600, 712} << true << 224;
        QTest::newRow("the button seen held, a pause of the hand")
            << QList<int>{500, 600, 1500, 2400} << true << FrameSizer::kQuietMs;
    }
    void quietPeriodOutlastsTheGaps() {
        QFETCH(QList<int>, times);
        QFETCH(bool, seen);
        QFETCH(int, quiet);
        FrameSizer sizer(5, {795, 600}, kBuilt);
        for (int i = 0; i < times.size(); ++i)
            sizer.given(WindowState::Normal, QSize(320 + 10 * i, 300), seen, times[i]);
        QCOMPARE(sizer.quietMs(), quiet);
        const QSize asked =
            *sizer.settled(QSize(320 + 10 * int(times.size() - 1), 300), kScreenRoom);
        sizer.given(WindowState::Normal, asked, false, 5000);
        sizer.given(WindowState::Normal, {700, 400}, false, 9000);
        QCOMPARE(sizer.quietMs(), FrameSizer::kQuietMs);
    }

    // The quiet period runs out while the button is held (the hand pauses) and
    // just after its release, before the window manager's size for the release
    // has come: each time it starts again, and it passes only when the button
    // was already let go at the check before. Where the button is never seen,
    // the first check passes.
    void quietPassesAfterTheRelease_data() {
        QTest::addColumn<QList<bool>>("held");
        QTest::addColumn<QList<bool>>("passed");
        QTest::newRow("never seen") << QList<bool>{false} << QList<bool>{true};
        QTest::newRow("held, then let go")
            << QList<bool>{true, true, false, false} << QList<bool>{false, false, false, true};
        QTest::newRow("pressed again at once") << QList<bool>{true, false, true, false, false}
                                               << QList<bool>{false, false, false, false, true};
    }
    void quietPassesAfterTheRelease() {
        QFETCH(QList<bool>, held);
        QFETCH(QList<bool>, passed);
        FrameSizer sizer(5, {795, 600}, kBuilt);
        sizer.given(WindowState::Normal, {400, 300}, held.first(), 0);
        for (int i = 0; i < held.size(); ++i)
            QCOMPARE(sizer.quietPassed(held[i]), passed[i]);
    }

    void dragBackToItsStartAsksNothing() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QCOMPARE(drag(sizer, {{400, 300}, kBuilt}), std::nullopt);
        QCOMPARE(sizer.tileFor(kBuilt), (TileSize{795, 600}));
    }

    // Sizes the window manager sets by itself (tiling, a size kept instead of
    // the rule's) look like a player's resize, whichever extent they change: the
    // rule's size is asked for once, and whatever the window manager answers
    // (its own size again, which may come as no size at all, or another) is kept
    // and never asked about again. The board is laid out in it as large as it
    // fits, never smaller than built.
    void imposedSizesAreKept_data() {
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("answer");
        QTest::addColumn<TileSize>("tile");
        QTest::newRow("tiled, the whole screen")
            << QSize(1280, 1000) << QSize(1280, 1000) << TileSize{3600, 2700};
        QTest::newRow("wider than the rule")
            << QSize(340, 300) << QSize(340, 300) << TileSize{800, 600};
        QTest::newRow("taller than the rule, answered by another size")
            << QSize(305, 500) << QSize(305, 480) << TileSize{795, 600};
        QTest::newRow("smaller than the smallest frame")
            << QSize(200, 150) << QSize(200, 150) << TileSize{795, 600};
    }
    void imposedSizesAreKept() {
        QFETCH(QSize, given);
        QFETCH(QSize, answer);
        QFETCH(TileSize, tile);
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QCOMPARE(sizer.given(WindowState::Normal, given, false, 0), std::optional<TileSize>(tile));
        QVERIFY(sizer.settled(given, kScreenRoom));
        QVERIFY(sizer.waiting());
        QCOMPARE(sizer.given(WindowState::Normal, answer, false, 0),
                 std::optional<TileSize>(sizer.tileFor(answer)));
        QCOMPARE(sizer.settled(answer, kScreenRoom), std::nullopt);
        QVERIFY(!sizer.waiting());
        QCOMPARE(sizer.LastWidth, toTwips(answer.width()));
        QCOMPARE(sizer.LastHeight, int(std::lround(toTwips(answer.height()))));
    }

    // The rule's size refused with no new size at all (a tiling window manager
    // keeps its own): that size stays laid out, and no second request follows.
    void refusedRequestIsNotRepeated() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QVERIFY(drag(sizer, {{573, 300}}));
        QCOMPARE(sizer.given(WindowState::Normal, {573, 300}, false, 0),
                 std::optional<TileSize>(tileFitting(toTwips(573), toTwips(300), 5)));
        QCOMPARE(sizer.settled({573, 300}, kScreenRoom), std::nullopt);
        QVERIFY(!sizer.waiting());
        QCOMPARE(sizer.settled({573, 300}, kScreenRoom), std::nullopt);
    }

    // A compositor still dragging answers the rule's request with a size of its
    // own and then the drag's size again: each such round doubles the quiet
    // period; an answer of the size asked for ends the doubling.
    void overruledAnswersLengthenTheQuiet() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        const QSize dragged(448, 386);
        for (const int quiet : {1, 2, 4}) {
            QCOMPARE(sizer.quietMs(), quiet * FrameSizer::kQuietMs);
            sizer.given(WindowState::Normal, dragged, false, 0);
            const QSize asked = *sizer.settled(dragged, kScreenRoom);
            sizer.given(WindowState::Normal, asked + QSize(20, 35), false, 0);
        }
        sizer.given(WindowState::Normal, dragged, false, 0);
        const QSize asked = *sizer.settled(dragged, kScreenRoom);
        sizer.given(WindowState::Normal, asked, false, 0);
        QVERIFY(!sizer.waiting());
        sizer.given(WindowState::Normal, {600, 300}, false, 10000);
        QCOMPARE(sizer.quietMs(), FrameSizer::kQuietMs);
    }

    // A compositor's drag that goes on past the rule's request (the request came
    // in a pause of a busy compositor) stays one resize, measured from where it
    // started, whether the compositor applied the request first (weston,
    // mutter) or kept dragging instead (kwin_wayland). The sizes come `afterMs`
    // after the request.
    void dragGoingOnPastTheRequest_data() {
        QTest::addColumn<QList<QSize>>("dragged");
        QTest::addColumn<QList<int>>("afterMs");
        QTest::addColumn<QList<QSize>>("after");
        QTest::addColumn<QSize>("asked");
        const QSize bottomRule(ruleWidthForHeight(340), 340);
        QTest::newRow("the drag's size in place of the answer")
            << QList<QSize>{{330, 320}, {360, 350}} << QList<int>{300} << QList<QSize>{{365, 356}}
            << QSize(365, ruleHeightForWidth(365));
        QTest::newRow("the request applied, then the drag goes on")
            << QList<QSize>{{305, 320}, {305, 340}} << QList<int>{50, 400, 500}
            << QList<QSize>{bottomRule, {305, 345}, {305, 360}}
            << QSize(ruleWidthForHeight(360), 360);
        QTest::newRow("a new drag after the quiet period is a resize of its own")
            << QList<QSize>{{305, 320}, {305, 340}} << QList<int>{50, 3000}
            << QList<QSize>{bottomRule, bottomRule + QSize(40, 0)}
            << QSize(bottomRule.width() + 40, ruleHeightForWidth(bottomRule.width() + 40));
        QTest::newRow("an answer of the window manager's own")
            << QList<QSize>{{305, 320}, {305, 340}} << QList<int>{50} << QList<QSize>{{305, 335}}
            << QSize();
    }
    void dragGoingOnPastTheRequest() {
        QFETCH(QList<QSize>, dragged);
        QFETCH(QList<int>, afterMs);
        QFETCH(QList<QSize>, after);
        QFETCH(QSize, asked);
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QVERIFY(drag(sizer, dragged, false));
        const qint64 requested = 5000;
        for (int i = 0; i < after.size(); ++i)
            sizer.given(WindowState::Normal, after[i], false, requested + afterMs[i]);
        // Kept to the drag's pace: the wait for the request's answer is no gap of the drag.
        QVERIFY(sizer.quietMs() <= 2 * FrameSizer::kQuietMs);
        const std::optional<QSize> rule = sizer.settled(after.last(), kScreenRoom);
        QCOMPARE(rule.value_or(QSize()), asked);
    }

    // Natively on Wayland the compositor gives again, later, the last size of
    // its drag, which the rule's request replaced (with a click, a dialog, or as
    // the normal size after a maximise): where the frame keeps its own size,
    // that is no resize and the frame's own size is asked for again; elsewhere
    // it is a resize like any other.
    void compositorsRememberedSize_data() {
        QTest::addColumn<bool>("keepOwn");
        QTest::addColumn<bool>("maximisedFirst");
        QTest::addColumn<bool>("reclaimed");
        QTest::newRow("a click's configure") << true << false << true;
        QTest::newRow("a restore from maximised") << true << true << true;
        QTest::newRow("the window manager's size stands") << false << false << false;
    }
    void compositorsRememberedSize() {
        QFETCH(bool, keepOwn);
        QFETCH(bool, maximisedFirst);
        QFETCH(bool, reclaimed);
        FrameSizer sizer(5, {795, 600}, kBuilt);
        if (keepOwn)
            sizer.keepOwnSize();
        const QSize dragged(455, 300);
        const QSize asked = *drag(sizer, {{400, 300}, dragged}, false);
        sizer.given(WindowState::Normal, asked, false, 2000);
        if (maximisedFirst)
            sizer.given(WindowState::Maximized, {1280, 1000}, false, 9000);
        sizer.given(WindowState::Normal, dragged, false, 10000);
        QCOMPARE(sizer.reclaimed(), reclaimed ? std::optional<QSize>(asked) : std::nullopt);
        QCOMPARE(sizer.resizing(), !reclaimed);
        if (!reclaimed)
            return;
        // The frame's own size back: kept, and no resize.
        QCOMPARE(sizer.given(WindowState::Normal, asked, false, 10050),
                 std::optional<TileSize>(sizer.tileFor(asked)));
        QVERIFY(!sizer.waiting());
        QCOMPARE(sizer.reclaimed(), std::nullopt);
        QCOMPARE(sizer.LastWidth, toTwips(asked.width()));
    }

    // A new drag before the window manager has answered is a resize of its own.
    void dragBeforeTheAnswerIsAResize() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        QVERIFY(drag(sizer, {{573, 300}}));
        sizer.given(WindowState::Normal, {600, 300}, true, 0);
        QVERIFY(sizer.resizing());
        QCOMPARE(sizer.settled({600, 300}, kScreenRoom),
                 std::optional<QSize>(QSize(600, ruleHeightForWidth(600))));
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
        const TileSize normal = *sizer.given(WindowState::Normal, *asked, false, 0);
        // A maximise that arrives as a size first, its state after it.
        sizer.given(WindowState::Normal, maximized, false, 0);
        QCOMPARE(sizer.given(WindowState::Maximized, maximized, false, 0),
                 std::optional<TileSize>(tile));
        QCOMPARE(sizer.given(WindowState::Normal, *asked, false, 0),
                 std::optional<TileSize>(normal));
        QVERIFY(!sizer.waiting()); // a restore is no resize
        QCOMPARE(sizer.LastWidth, toTwips(asked->width()));
        QCOMPARE(sizer.given(WindowState::Minimized, *asked, false, 0), std::nullopt);
    }

    // A drag the window manager ends in a maximise is no drag of the normal frame.
    void maximizeDuringADragEndsIt() {
        FrameSizer sizer(5, {795, 600}, kBuilt);
        sizer.given(WindowState::Normal, {400, 300}, true, 0);
        sizer.given(WindowState::Maximized, {1280, 1000}, true, 0);
        QVERIFY(!sizer.waiting());
        QCOMPARE(sizer.settled({1280, 1000}, kScreenRoom), std::nullopt);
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
