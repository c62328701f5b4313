// Start-up against a bare Qt 6 MDI program of the same shape (bare_mdi), both under
// one Xvfb, interleaved run by run, each run as a new player (an empty data folder):
//   - exec to the first window mapped (the game's splash),
//   - exec to the main window mapped, the game's less the length of its two splash
//     sounds (short clips in a copy of the program's folder, so the sound path runs
//     on SDL's disk driver, which plays in real time),
//   - resident memory when the main window is mapped,
//   - processor time while idle afterwards.
// Prints each run, then the medians and the game's ratios to the bare program.
//
// Usage: bench_startup [runs] [--idle-seconds S] [--sound-seconds L] [--without-sounds]
// runs defaults to 5, S to 30, L (each splash clip's length) to 0.02. --without-sounds
// leaves the splash's wave files out, which shows what the sounds' playback itself
// costs. A longer L (the shipped sounds last about 0.6 s each) shows how much of the
// main window's start is done while the sounds play.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kSoundSeconds = 0.02; // each splash sound, unless --sound-seconds says
constexpr int kSettleMs = 2000;        // after the main window, before idling is timed

QByteArray silentWave(double seconds) {
    const quint32 dataBytes = quint32(seconds * kRate) * 2;
    QByteArray w;
    auto put = [&w](auto value) {
        value = qToLittleEndian(value);
        w.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    w.append("RIFF");
    put(quint32(36 + dataBytes));
    w.append("WAVEfmt ");
    put(quint32(16));
    put(quint16(1)); // PCM
    put(quint16(1)); // mono
    put(quint32(kRate));
    put(quint32(kRate * 2));
    put(quint16(2));
    put(quint16(16));
    w.append("data");
    put(quint32(dataBytes));
    w.append(QByteArray(dataBytes, '\0'));
    return w;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The program's folder as installed: the game, its modules and its resources side
// by side, with short splash sounds.
bool makeProgramDir(const QString& buildDir, const QString& dir, bool withSounds,
                    double soundSeconds) {
    const QStringList files = QDir(buildDir).entryList(
        {QStringLiteral("*.wav"), QStringLiteral("*.HLP"), QStringLiteral("*.ini"),
         QStringLiteral("*tintwork-*.so"), QStringLiteral("tintwork")},
        QDir::Files);
    for (const QString& name : files)
        if (!QFile::copy(buildDir + u'/' + name, dir + u'/' + name))
            return false;
    for (const char* name : {"Drumroll.wav", "Chimes.wav"}) {
        QFile::remove(dir + u'/' + QLatin1String(name));
        if (withSounds && !writeFile(dir + u'/' + QLatin1String(name), silentWave(soundSeconds)))
            return false;
    }
    return QFile::exists(dir + QStringLiteral("/tintwork"));
}

int freeDisplay() {
    for (int n = 120; n < 220; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return n;
    return -1;
}

qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// User and system time of a process so far.
double cpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / sysconf(_SC_CLK_TCK);
}

struct Program {
    const char* label;
    QString path;
    QByteArray mainTitlePrefix;
    double soundsMs; // the sounds it plays before its main window
};

struct Run {
    double firstMs = -1; // exec to the first window mapped
    double mainMs = -1;  // exec to the main window mapped, less the sounds
    double rssMB = -1;
    double idleCpuMs = -1;
};

std::optional<Run> measure(Display* x, const Program& program, QProcessEnvironment env,
                           const QString& dataHome, int idleSeconds) {
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, True);

    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome); // a new player each run
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program.path);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(5000))
        return std::nullopt;

    Run run;
    while (clock.elapsed() < 20000 && run.mainMs < 0) {
        if (!XPending(x)) {
            QThread::usleep(200);
            continue;
        }
        XEvent event;
        XNextEvent(x, &event);
        if (event.type != MapNotify)
            continue;
        const double ms = clock.nsecsElapsed() / 1e6;
        if (run.firstMs < 0)
            run.firstMs = ms;
        char* name = nullptr;
        XFetchName(x, event.xmap.window, &name);
        const QByteArray title(name ? name : "");
        if (name)
            XFree(name);
        if (title.startsWith(program.mainTitlePrefix)) {
            run.mainMs = ms - program.soundsMs;
            run.rssMB = residentKiB(process.processId()) / 1024.0;
        }
    }
    XSelectInput(x, DefaultRootWindow(x), NoEventMask);
    if (run.mainMs >= 0 && idleSeconds > 0) {
        QThread::msleep(kSettleMs);
        const double before = cpuMs(process.processId());
        QThread::sleep(idleSeconds);
        run.idleCpuMs = cpuMs(process.processId()) - before;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    if (run.mainMs < 0)
        return std::nullopt;
    return run;
}

double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
    std::vector<double> first, main, rss, idle;
    void add(const Run& r) {
        first.push_back(r.firstMs);
        main.push_back(r.mainMs);
        rss.push_back(r.rssMB);
        if (r.idleCpuMs >= 0)
            idle.push_back(r.idleCpuMs);
    }
};

void printRow(const char* what, const char* unit, double bare, double game, const char* goal) {
    const QByteArray ratio =
        bare > 0 ? QByteArray::number(game / bare, 'f', 2) + "x" : QByteArray("-");
    std::printf("%-36s %9.1f %-3s %9.1f %-3s %7s   %s\n", what, bare, unit, game, unit,
                ratio.constData(), goal);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool withSounds = !args.contains(QStringLiteral("--without-sounds"));
    const int runs = !args.isEmpty() && args[0].toInt() > 0 ? args[0].toInt() : 5;
    const qsizetype idleOption = args.indexOf(QStringLiteral("--idle-seconds"));
    const int idleSeconds = idleOption >= 0 ? args.value(idleOption + 1).toInt() : 30;
    const qsizetype soundOption = args.indexOf(QStringLiteral("--sound-seconds"));
    const double soundSeconds = soundOption >= 0 && args.value(soundOption + 1).toDouble() > 0
                                    ? args.value(soundOption + 1).toDouble()
                                    : kSoundSeconds;
    const QString buildDir = QCoreApplication::applicationDirPath();

    QTemporaryDir work;
    const QString programDir = work.filePath(QStringLiteral("program"));
    QDir().mkpath(programDir);
    if (!makeProgramDir(buildDir, programDir, withSounds, soundSeconds)) {
        std::fprintf(stderr, "cannot set up the program's folder from %s\n", qPrintable(buildDir));
        return 1;
    }
    const double soundsMs = withSounds ? 2 * soundSeconds * 1000 : 0;
    const Program bare{"bare", buildDir + QStringLiteral("/bare_mdi"), "Bare MDI - [", 0};
    const Program game{"game", programDir + QStringLiteral("/tintwork"), "Tintwork - [", soundsMs};

    const int display = freeDisplay();
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-noreset")});
    const QByteArray displayName = ":" + QByteArray::number(display);
    Display* x = nullptr;
    for (int i = 0; i < 200 && !x; ++i) {
        QThread::msleep(25);
        x = XOpenDisplay(displayName.constData());
    }
    if (!x) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(displayName));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path());
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), work.filePath(QStringLiteral("audio.raw")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    std::printf("start-up under Xvfb, %d interleaved runs after one warm-up pair, each a new "
                "player;\nsplash sounds %.0f ms in all (%s), idle time %d s\n",
                runs, soundsMs, withSounds ? "silent clips" : "files left out", idleSeconds);
    std::printf("%-4s %-5s %10s %12s %8s %14s\n", "run", "prog", "first ms", "main ms*", "RSS MB",
                "idle CPU ms");
    Series series[2];
    const Program* programs[2] = {&bare, &game};
    int runNumber = 0;
    for (int i = 0; i <= runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const int which = (i + k) % 2; // alternate which one goes first
            const QString dataHome = work.filePath(QStringLiteral("data-%1").arg(++runNumber));
            // The warm-up pair fills the file cache and is not counted.
            const auto run = measure(x, *programs[which], env, dataHome, i == 0 ? 0 : idleSeconds);
            if (!run) {
                std::printf("%-4d %-5s the main window did not appear\n", i,
                            programs[which]->label);
                continue;
            }
            std::printf("%-4s %-5s %10.1f %12.1f %8.1f %14.0f\n",
                        i == 0 ? "warm" : qPrintable(QString::number(i)), programs[which]->label,
                        run->firstMs, run->mainMs, run->rssMB, run->idleCpuMs);
            std::fflush(stdout);
            if (i > 0)
                series[which].add(*run);
        }
    }
    std::printf("* the game's less its sounds' %.0f ms\n\n%-36s %13s %13s %7s   goal\n", soundsMs,
                "medians", "bare Qt MDI", "Tintwork", "ratio");
    const Series& b = series[0];
    const Series& g = series[1];
    printRow("exec -> first window mapped", "ms", median(b.first), median(g.first), "<= 1.10x");
    printRow("exec -> main window mapped (- sounds)", "ms", median(b.main), median(g.main),
             "<= 1.50x");
    printRow("resident memory", "MB", median(b.rss), median(g.rss), "<= 1.30x");
    if (idleSeconds > 0)
        printRow(qPrintable(QStringLiteral("idle CPU over %1 s").arg(idleSeconds)), "ms",
                 median(b.idle), median(g.idle), "no more than the bare program's");
    XCloseDisplay(x);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
