// Times the settings store on a hive file: the median of many calls of each
// operation, as the game makes them (one connection per call), and the board's save.
//
// Usage: bench_settings [FOLDER]   (a temporary folder when omitted)

#include "game/Board.h"
#include "settings/GameState.h"
#include "settings/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tintwork;

namespace {

struct Figures {
    double median = 0;
    double p90 = 0;
};

Figures timeCalls(int calls, const std::function<void(int)>& call) {
    std::vector<double> ms;
    ms.reserve(calls);
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call(i);
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

void print(const char* what, int calls, Figures f) {
    std::printf("%-28s %6d calls   median %8.4f ms   p90 %8.4f ms\n", what, calls, f.median, f.p90);
}

GroupDraw fixedDraw() {
    return [] { return 123; };
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).filePath("bench-XXXXXX")
                                : QDir::tempPath() + "/bench-XXXXXX");
    if (!temp.isValid()) {
        std::fprintf(stderr, "bench_settings: cannot make a temporary folder\n");
        return 1;
    }
    std::printf("hive folder: %s\n", qPrintable(temp.path()));

    GameState state;
    state.editionName = QStringLiteral("Demo");
    state.StartTime = QDateTime::currentDateTime();

    const int newHives = 200;
    print("InitSettings, new hive", newHives, timeCalls(newHives, [&](int i) {
              state.useHive(std::make_unique<Hive>(temp.filePath(QStringLiteral("new%1").arg(i))));
              InitSettings(state, fixedDraw());
          }));

    state.useHive(std::make_unique<Hive>(temp.filePath(QStringLiteral("hive.sqlite3"))));
    InitSettings(state, fixedDraw());
    const Settings& settings = *state.settings;

    const int calls = 2000;
    print("InitSettings, existing hive", calls,
          timeCalls(calls, [&](int) { InitSettings(state, fixedDraw()); }));
    print("ReadSetting", calls, timeCalls(calls, [&](int i) {
              settings.ReadSetting(QStringLiteral("Puzzle%1").arg(i % 25 + 1));
          }));
    print("WriteSetting", calls, timeCalls(calls, [&](int i) {
              // A new text every time: a write of the same bytes costs SQLite nothing.
              settings.WriteSetting(QStringLiteral("Moves"), QString::number(i + 1));
          }));
    print("ReadInstallationCode", calls,
          timeCalls(calls, [&](int) { settings.ReadInstallationCode(); }));

    // The board's save at close: the 25 cells, Moves and Duration. As it was made
    // before (one WriteSetting, so one write session, per value) and as it is made
    // now (one write session for all).
    Board board(state);
    board.load(settings);
    const int saves = 200;
    const auto play = [&](int i) {
        board.exchange(i % 24 + 1, i % 24 + 2);
        ++state.Duration;
    };
    print("board save, a session a value", saves, timeCalls(saves, [&](int i) {
              play(i);
              for (int tile = 1; tile <= board.tileCount(); ++tile)
                  settings.WriteSetting(QStringLiteral("Puzzle%1").arg(tile),
                                        QString::number(board.cellOf(tile)));
              settings.WriteSetting(QStringLiteral("Moves"), QString::number(state.Moves));
              settings.WriteSetting(QStringLiteral("Duration"), QString::number(state.Duration));
          }));
    print("board save, one session", saves, timeCalls(saves, [&](int i) {
              play(i);
              board.save(settings);
          }));
    return 0;
}
