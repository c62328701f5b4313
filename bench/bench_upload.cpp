// How the user-interface thread fares while the entry form waits for an upload
// to a server that answers slowly: the largest gap between the ticks of a
// one-second clock on that thread, and the processor time spent meanwhile.
//
//   bench_upload [--delay SECONDS] [--hold SECONDS]
//
// --delay: how long the test server holds back every reply (default 0.3).
// --hold: keep the form on screen this long after the upload (for a look at it).
#include "campaign/FtpTestServer.h"
#include "campaign/SubForm.h"
#include "shell/Forms.h"
#include "support/FakePlatform.h"
#include "support/GameFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

using namespace tintwork;

namespace {

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// User plus system time of every thread in the process, from getrusage with RUSAGE_SELF.
double processCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time of the calling thread only; main calls it, so this is the user-interface thread.
double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The value after the named argument, read as a double. If the name is absent or is the last
// argument, the fallback is used. A value that is not a number reads as 0.
double option(const QStringList& args, const QString& name, double fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toDouble() : fallback;
}

// Finds the form's fields by object name and fills each one; both combo boxes get index 2.
void fill(SubForm& form) {
    const auto text = [&form](const char* name, const char* value) {
        form.findChild<QLineEdit*>(QLatin1String(name))->setText(QString::fromUtf8(value));
    };
    text("TxtFullname", "Ann Lee");
    text("TxtEmailAccount", "ann@example.org");
    text("TxtCountry", "Canada");
    form.findChild<QComboBox*>(QStringLiteral("CmbAge"))->setCurrentIndex(2);
    form.findChild<QComboBox*>(QStringLiteral("CmbIncome"))->setCurrentIndex(2);
    text("TxtOccupation", "Teacher");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const double delay = option(args, QStringLiteral("--delay"), 0.3);
    const double hold = option(args, QStringLiteral("--hold"), 0);

    // The program and data folders both point at the temporary folder, so the campaign.ini written
    // below is the one the form reads.
    GameState state;
    test::resetGame(state, QStringLiteral("Gold"));
    QTemporaryDir dir;
    state.programDir = dir.path();
    state.dataDir = dir.path();
    test::FakePlatform fake;
    Forms forms(state, fake.platform);

    test::FtpTestServer server(test::FtpTestServer::defaultScript(QStringLiteral(TW_SOURCE_DIR)));
    const QString password = QStringLiteral("bench-only-pw");
    QString problem;
    if (!server.start({.mode = QStringLiteral("slow"), .password = password, .delay = delay},
                      &problem)) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    // Points the form at the local test server: its port, the password it was started with, and
    // its CA file.
    QFile ini(state.programFile(QStringLiteral("campaign.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write(
        QStringLiteral("[Server]\nHost=127.0.0.1\nPort=%1\nUser=tintwork\nPassword=%2\nCAFile=%3\n")
            .arg(server.port())
            .arg(password, server.caFile())
            .toUtf8());
    ini.close();

    forms.showEntryForm();
    SubForm& form = *forms.entryForm();
    // Filled once the form is active: every activation disables Submit.
    QElapsedTimer waited;
    waited.start();
    // Events are processed 50 ms at a time for up to 3000 ms. If the form is still not active by
    // then, it is filled anyway.
    while (!form.isActiveWindow() && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    fill(form);
    // Counts every upload state change the form's transfer reports.
    int stateReports = 0;
    QObject::connect(&form.transfer(), &LazyTransfer::StateChanged,
                     [&](UploadState) { ++stateReports; });

    // The clock: a precise one-second timer on this (the user-interface) thread.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 largestGap = 0;
    int ticks = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1000);
    // Each tick records the time since the previous tick; the first gap is measured from the
    // clock's start, where lastTick is 0. A blocked thread stretches the gap: ticks at 1000 ms and
    // 2400 ms give a gap of 1400 ms, which is 400 ms late.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        largestGap = std::max(largestGap, now - lastTick);
        lastTick = now;
        ++ticks;
    });

    // The clock starts just before the timer, so the first gap of about 1000 ms matches lastTick =
    // 0.
    clock.start();
    tick.start();
    const double cpuBefore = processCpu();
    const double uiCpuBefore = threadCpu();
    // Ticks arrive only if the event loop keeps running during this call, so the tick count and
    // the largest gap show whether the wait blocks the thread.
    form.findChild<QPushButton*>(QStringLiteral("CmdSubmit"))->click(); // waits for the upload
    const double wall = double(clock.elapsed()) / 1000;
    const double cpu = processCpu() - cpuBefore;
    const double uiCpu = threadCpu() - uiCpuBefore;
    tick.stop();

    // The upload counts as stored only if the server holds that file with a size above zero.
    const bool uploaded = server.file(QStringLiteral("123-123-123-123.csv")).size() > 0;
    std::printf("upload to a server answering after %.2f s: %s, %.2f s, %d state reports, "
                "status \"%s\", %lld message boxes\n",
                delay, uploaded ? "stored" : "NOT stored", wall, stateReports,
                qPrintable(form.statusText()), qlonglong(fake.messageBox.shown.size()));
    std::printf("clock: %d ticks of 1000 ms, largest gap %lld ms (%lld ms late)\n", ticks,
                qlonglong(largestGap), qlonglong(std::max<qint64>(0, largestGap - 1000)));
    // Share of one core = CPU ÷ wall × 100: for example, 0.3 s of CPU over 3 s of wall time is
    // 10%.
    std::printf("processor time while waiting: process %.3f s (%.1f%% of one core), "
                "user-interface thread %.3f s\n",
                cpu, 100 * cpu / wall, uiCpu);

    // Runs the event loop so the form stays on screen, then quits after the held seconds.
    if (hold > 0) {
        QTimer::singleShot(int(hold * 1000), &app, &QApplication::quit);
        app.exec();
    }
    // The exit status is 0 only when the server stored the file.
    return uploaded ? 0 : 1;
}
