// How long the program's sound player (the SDL player from the sound module beside
// this program) holds its caller, through SDL's disk driver
// (which renders at a real device's pace into a file): the calls that must not
// wait for the sound (asynchronous, a file it cannot read, no device, no
// module) and one synchronous sound of 0.3 s.

#include "app/ProgramModule.h"
#include "shell/LazySound.h"
#include "shell/SdlSound.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace tintwork;

namespace {

// Builds a mono, 16-bit PCM wave at kPreferredRate, with frames = seconds × rate truncated and two
// bytes per frame, all 0x10. The RIFF size is 36 + data size. The fmt chunk holds 16 bytes: format
// 1, one channel, the rate, a byte rate of rate × 2, a block of 2 and 16 bits. Any write failure
// aborts through qFatal. The path is returned so the caller can name the file and keep it in one
// step.
QString writeWave(const QString& path, double seconds) {
    const int rate = SdlSound::kPreferredRate;
    const int frames = int(seconds * rate);
    // Wave header fields are little-endian, so each value is converted and then its raw bytes are
    // copied.
    const auto le32 = [](quint32 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&v), 4);
    };
    const auto le16 = [](quint16 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&v), 2);
    };
    const QByteArray data(frames * 2, '\x10');
    QByteArray wav = "RIFF" + le32(36 + data.size()) + "WAVE";
    wav += "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    wav += "data" + le32(data.size()) + data;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(wav) != wav.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Wall time of one call in milliseconds, on the monotonic steady clock.
double millis(const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString longWave = writeWave(dir.filePath("long.wav"), 3.0);
    const QString shortWave = writeWave(dir.filePath("short.wav"), 0.3);
    // 5000 bytes of 0x5a with no RIFF header, so the player cannot read it as a wave.
    const QString garbage = dir.filePath("garbage.wav");
    QFile g(garbage);
    if (!g.open(QIODevice::WriteOnly) || g.write(QByteArray(5000, '\x5a')) != 5000)
        qFatal("cannot write %s", qPrintable(garbage));
    g.close();
    // The driver and its output file are set in the environment before the first player is made,
    // so SDL uses the disk driver when it opens a device. That driver writes to rendered.raw at a
    // real device's pace.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", dir.filePath("rendered.raw").toLocal8Bit());
    {
        // The first async play includes opening the device. The second measures replacing a sound
        // that is still playing.
        LazySound sound(moduleBesideProgram(kSoundModuleName));
        std::printf("first play, async (device opening):  %8.1f ms\n",
                    millis([&] { sound.play(longWave, Sound::Mode::Async); }));
        std::printf("play, async, replacing a sound:       %8.1f ms\n",
                    millis([&] { sound.play(longWave, Sound::Mode::Async); }));
        // These synchronous plays should return as soon as the file fails to load, without waiting
        // for any sound.
        std::printf("play of an unreadable file, sync:     %8.1f ms\n",
                    millis([&] { sound.play(garbage, Sound::Mode::Sync); }));
        std::printf("play of a missing file, sync:         %8.1f ms\n",
                    millis([&] { sound.play(dir.filePath("none.wav"), Sound::Mode::Sync); }));
        // A 0.3 s sound played synchronously should take about 300 ms, since the disk driver
        // renders in real time.
        std::printf("play of a 0.3 s sound, sync:          %8.1f ms\n",
                    millis([&] { sound.play(shortWave, Sound::Mode::Sync); }));
    }
    // An unknown driver leaves no device to open. Each player lives in its own block, so it is
    // destroyed before the environment changes again.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    {
        LazySound sound(moduleBesideProgram(kSoundModuleName));
        // If each synchronous play waited out its 3 s sound, this would take about 6000 ms.
        std::printf("two plays of 3 s, sync, no device:    %8.1f ms\n", millis([&] {
                        sound.play(longWave, Sound::Mode::Sync);
                        sound.play(longWave, Sound::Mode::Sync);
                    }));
    }
    qputenv("SDL_AUDIODRIVER", "disk");
    // The player is built inside the timed call, so loading the missing module counts toward the
    // time as well.
    std::printf("two plays of 3 s, sync, no module:    %8.1f ms\n", millis([&] {
                    LazySound sound(dir.filePath("no-such-module"));
                    sound.play(longWave, Sound::Mode::Sync);
                    sound.play(longWave, Sound::Mode::Sync);
                }));
    return 0;
}
