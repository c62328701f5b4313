// Prints the cost of the board's everyday work: an exchange with its status update,
// a relayout after a resize, and painting the whole board at two scales.
#include "game/Board.h"
#include "game/Desktop.h"
#include "game/GameClock.h"
#include "game/Layout.h"
#include "settings/Startup.h"
#include "shell/MDIForm1.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tintwork;

namespace {

// Runs the work `runs` times, passing the run's index, times each run in microseconds and sorts
// the times. It returns the element at size/2, which is the upper of the two middle values when
// the count is even: with 4 runs it returns the third smallest time.
template <class F> double medianMicros(int runs, F&& work) {
    std::vector<double> times;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        work(i);
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    // Set before QApplication is built, because Qt picks its platform plugin when the application
    // object is constructed; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::FakePlatform fake;
    Platform& platform = fake.platform;
    GameState& s = gameState();
    s.editionName = QStringLiteral("Bench");
    s.useHive(Hive::inMemory());
    startGame(s, s.editionName, [] { return 1; });
    Forms forms(s, platform);
    MDIForm1& frame = forms.mainWindow();
    Desktop& desktop = *frame.desktop();

    Board board(s);
    // The two tiles are 1 + i % 25 and 1 + (i + 7) % 25, so both are always in 1..25 and never the
    // same tile: i = 0 gives 1 and 8, and i = 24 gives 25 and 7. The volatile result keeps the
    // status texts from being dropped as unused.
    const double modelUs = medianMicros(20000, [&](int i) {
        board.exchange(1 + i % 25, 1 + (i + 7) % 25);
        board.recountCorrect();
        volatile auto texts = statusTexts(s);
        (void)texts;
    });
    std::printf("exchange, model and status texts:   %8.2f us (median)\n", modelUs);

    // Each run clicks two tiles 11 apart, so they are always distinct: i = 20 clicks 21, then 7.
    // This is the only timed case that also includes painting.
    const double clickUs = medianMicros(2000, [&](int i) {
        desktop.ImgPuzzle_Click(1 + i % 25);
        desktop.ImgPuzzle_Click(1 + (i + 11) % 25);
        // Paints what the exchange made dirty, as the event loop would.
        QCoreApplication::processEvents();
    });
    std::printf("exchange by two clicks with repaint:  %8.2f us (median; goal < 2000)\n", clickUs);

    const double layoutUs = medianMicros(2000, [&](int) { desktop.layoutBoard(); });
    std::printf("relayout of the 25 tiles:           %8.2f us (median)\n", layoutUs);

    // The image is made after the relayout because its size follows the desktop's new size. Each
    // run's QPainter ends at the close of the lambda, so finishing the paint falls inside the
    // timed span.
    for (int scale : {1, 4}) {
        desktop.layoutBoard(
            {layout::kMinTileWidth * float(scale), layout::kMinTileHeight * float(scale)});
        QImage image(desktop.size(), QImage::Format_RGB32);
        const double paintUs = medianMicros(200, [&](int) {
            QPainter painter(&image);
            desktop.render(&painter);
        });
        std::printf("paint of the whole board at %dx:     %8.2f us (median; %dx%d px)\n", scale,
                    paintUs, image.width(), image.height());
    }
    return 0;
}
