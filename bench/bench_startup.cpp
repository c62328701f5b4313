// Start-up time and memory of the real program under Xvfb: from exec to the main
// window being mapped, less the length of the two splash sounds (replaced here by
// silent files of known length), and the program's resident memory at that moment.
//
// Usage: bench_startup [runs] [--without-sounds]
// The tintwork program is looked for beside this one. --without-sounds leaves the
// splash's wave files out, which shows what the sounds' playback itself costs.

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

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kSoundSeconds = 0.25; // each splash sound
const QByteArray kMainTitlePrefix = "Tintwork - [";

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

// The program's folder as installed: the game and its resources side by side,
// with silent splash sounds.
bool makeProgramDir(const QString& buildDir, const QString& dir, bool withSounds) {
    const QStringList resources = QDir(buildDir).entryList(
        {QStringLiteral("*.wav"), QStringLiteral("*.HLP"), QStringLiteral("*.ini")}, QDir::Files);
    for (const QString& name : resources)
        QFile::copy(buildDir + u'/' + name, dir + u'/' + name);
    for (const char* name : {"Drumroll.wav", "Chimes.wav"}) {
        QFile::remove(dir + u'/' + QLatin1String(name));
        if (withSounds && !writeFile(dir + u'/' + QLatin1String(name), silentWave(kSoundSeconds)))
            return false;
    }
    return QFile::copy(buildDir + QStringLiteral("/tintwork"), dir + QStringLiteral("/tintwork"));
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

struct Run {
    double splashMs = -1; // exec to the splash mapped
    double mainMs = -1;   // exec to the main window mapped
    qint64 rssKiB = -1;
};

std::optional<Run> measure(Display* x, const QString& programDir, const QProcessEnvironment& env) {
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, True);

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProgram(programDir + QStringLiteral("/tintwork"));
    QElapsedTimer clock;
    clock.start();
    program.start();
    if (!program.waitForStarted(5000))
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
        char* name = nullptr;
        XFetchName(x, event.xmap.window, &name);
        const QByteArray title(name ? name : "");
        if (name)
            XFree(name);
        if (title.startsWith(kMainTitlePrefix)) {
            run.mainMs = ms;
            run.rssKiB = residentKiB(program.processId());
        } else if (run.splashMs < 0) {
            run.splashMs = ms;
        }
    }
    XSelectInput(x, DefaultRootWindow(x), NoEventMask);
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished();
    }
    if (run.mainMs < 0)
        return std::nullopt;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool withSounds = !args.contains(QStringLiteral("--without-sounds"));
    const int runs = !args.isEmpty() && args[0].toInt() > 0 ? args[0].toInt() : 7;
    const QString buildDir = QCoreApplication::applicationDirPath();

    QTemporaryDir work;
    const QString programDir = work.filePath(QStringLiteral("program"));
    QDir().mkpath(programDir);
    if (!makeProgramDir(buildDir, programDir, withSounds)) {
        std::fprintf(stderr, "cannot set up the program's folder from %s\n", qPrintable(buildDir));
        return 1;
    }

    const int display = freeDisplay();
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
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
    env.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path());
    // The disk driver plays in real time without a sound server.
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), work.filePath(QStringLiteral("audio.raw")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    const double soundsMs = withSounds ? 2 * kSoundSeconds * 1000 : 0;
    std::printf("start-up under Xvfb, splash sounds %.0f ms in all (%s)\n", soundsMs,
                withSounds ? "silent files" : "files left out");
    std::printf("%-5s %12s %14s %16s %10s\n", "run", "splash ms", "main ms", "main - sounds",
                "RSS MB");
    std::vector<double> beyond;
    std::vector<double> rss;
    for (int i = 0; i < runs; ++i) {
        const auto run = measure(x, programDir, env);
        if (!run) {
            std::printf("%-5d the main window did not appear\n", i + 1);
            continue;
        }
        const char* label = i == 0 ? "(first run: new installation)" : "";
        std::printf("%-5d %12.1f %14.1f %16.1f %10.1f %s\n", i + 1, run->splashMs, run->mainMs,
                    run->mainMs - soundsMs, run->rssKiB / 1024.0, label);
        if (i > 0 || runs == 1) {
            beyond.push_back(run->mainMs - soundsMs);
            rss.push_back(run->rssKiB / 1024.0);
        }
    }
    if (!beyond.empty()) {
        std::sort(beyond.begin(), beyond.end());
        std::sort(rss.begin(), rss.end());
        std::printf("median of later runs: %.1f ms beyond the sounds (goal < 60), RSS %.1f MB "
                    "(goal < 50)\n",
                    beyond[beyond.size() / 2], rss[rss.size() / 2]);
    }
    XCloseDisplay(x);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
