// SdlSound against SDL's disk driver, which writes every sample it plays to a
// file (silence included) at the pace of a real device. No check here measures
// time (bench_sound prints how long the calls take): a call that must not wait
// for a sound gets one longer than the test's time limit.

#include "shell/LazySound.h"
#include "shell/SdlSound.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tintwork;

namespace {

constexpr int kRate = SdlSound::kPreferredRate;

// A mono 16-bit wave holding one constant sample value, so the samples it
// contributes to the rendered stream can be counted.
QByteArray constantWave(qint16 value, int frames) {
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        const qint16 le = qToLittleEndian(value);
        data.append(reinterpret_cast<const char*>(&le), 2);
    }
    auto u32 = [](quint32 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&v), 4);
    };
    auto u16 = [](quint16 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&v), 2);
    };
    QByteArray wav = "RIFF" + u32(36 + data.size()) + "WAVE";
    wav += "fmt " + u32(16) + u16(1) + u16(1) + u32(kRate) + u32(kRate * 2) + u16(2) + u16(16);
    wav += "data" + u32(data.size()) + data;
    return wav;
}

QList<qint16> samplesOf(const QByteArray& bytes) {
    QList<qint16> samples;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        samples.append(qFromLittleEndian<qint16>(bytes.constData() + i));
    return samples;
}

// The disk driver's file as a pipe that the test alone reads: the device plays
// only as far as the pipe holds (64 KiB) until the test reads on.
class HeldDevice {
public:
    explicit HeldDevice(const QString& fifo) {
        if (mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
            qFatal("cannot make %s", qPrintable(fifo));
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(fifo));
        // Open before the device does, so that its open does not wait for a reader.
        fd_ = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    }
    ~HeldDevice() {
        if (drain_.joinable())
            drain_.join();
        close(fd_);
    }
    HeldDevice(const HeldDevice&) = delete;
    HeldDevice& operator=(const HeldDevice&) = delete;

    // What the device has written so far, without waiting for more.
    QList<qint16> readWaiting() {
        while (readSome()) {
        }
        return samplesOf(bytes_);
    }
    // Reads, waiting for the device, until a sample of this value has come;
    // false when the device closed first.
    bool readUntil(qint16 value) {
        setBlocking();
        while (!samplesOf(bytes_).contains(value))
            if (!readSome())
                return false;
        return true;
    }
    // Reads the rest on a thread of its own, until the device closes.
    void drain() {
        setBlocking();
        drain_ = std::thread([this] {
            while (readSome()) {
            }
        });
    }
    // Every sample the device played (once it has closed).
    QList<qint16> played() {
        if (drain_.joinable())
            drain_.join();
        return samplesOf(bytes_);
    }

private:
    int fd_ = -1;
    QByteArray bytes_;
    std::thread drain_;

    void setBlocking() { fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK); }
    bool readSome() {
        char chunk[4096];
        const ssize_t got = read(fd_, chunk, sizeof chunk);
        if (got > 0)
            bytes_.append(chunk, got);
        return got > 0;
    }
};

} // namespace

class TestSound : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(f.fileName()));
        return f.fileName();
    }

    QString writeWave(const QString& name, qint16 value, double seconds) const {
        return writeFile(name, constantWave(value, static_cast<int>(seconds * kRate)));
    }

    // Longer than ctest lets this test run: a play() that waited for it fails.
    QString endlessWave() const { return writeWave("endless.wav", 3000, 400.0); }

    // The samples the device rendered (read after the player is gone).
    QList<qint16> rendered() const {
        QFile f(path("rendered.raw"));
        return f.open(QIODevice::ReadOnly) ? samplesOf(f.readAll()) : QList<qint16>();
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void init() {
        QFile::remove(path("rendered.raw"));
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", path("rendered.raw").toLocal8Bit());
    }

    // A new sound replaces the playing one at once, so a second sound started
    // right after a synchronous one cuts nothing off only if the first had
    // already been played whole.
    void syncReturnsAfterTheWholeSound() {
        const int frames = kRate * 3 / 10;
        const QString wave = writeWave("short.wav", 3000, 0.3);
        const QString next = writeWave("next.wav", -2000, 0.1);
        {
            SdlSound sound;
            sound.play(wave, Sound::Mode::Sync);
            sound.play(next, Sound::Mode::Sync);
        }
        const QList<qint16> out = rendered();
        QCOMPARE(out.count(3000), frames);
        QCOMPARE(out.count(-2000), kRate / 10);
        QVERIFY(out.lastIndexOf(3000) < out.indexOf(-2000));
    }

    void asyncReturnsAtOnceAndPlays() {
        const QString wave = endlessWave();
        {
            SdlSound sound;
            sound.play(wave, Sound::Mode::Async);
            // Back before the end, and the sound goes on playing.
            QTRY_VERIFY_WITH_TIMEOUT(rendered().count(3000) > 0, 60000);
        }
        QVERIFY(rendered().count(3000) < 400 * kRate);
    }

    void newSoundReplacesThePlayingOne() {
        const QString first = endlessWave();
        const QString second = writeWave("second.wav", -2000, 0.2);
        {
            SdlSound sound;
            sound.play(first, Sound::Mode::Async);
            // Some of the first is out before the second replaces it.
            QTRY_VERIFY_WITH_TIMEOUT(rendered().count(3000) > 0, 60000);
            sound.play(second, Sound::Mode::Sync);
        }
        const QList<qint16> out = rendered();
        QVERIFY(out.count(3000) > 0);
        QVERIFY(out.count(3000) < 400 * kRate);
        QCOMPARE(out.count(-2000), kRate / 5);
        QVERIFY(out.lastIndexOf(3000) < out.indexOf(-2000));
    }

    // The splash's way: the sounds follow each other whole and without a gap (a
    // missing one is skipped), and the caller's work runs while they play. The
    // device plays into a pipe that only the test reads, so it cannot get ahead
    // of the work however slowly the work comes to run.
    void inTurnPlaysWholeWhileTheWorkRuns() {
        const QString first = writeWave("first.wav", 1000, 3.0); // more than the pipe holds
        const QString second = writeWave("second.wav", -2000, 0.2);
        HeldDevice device(path("device.fifo"));
        bool secondBegunBeforeWork = true;
        bool firstHeardDuringWork = false;
        {
            SdlSound sound;
            sound.playInTurn({first, path("none.wav"), second}, [&] {
                secondBegunBeforeWork = device.readWaiting().count(-2000) > 0;
                firstHeardDuringWork = device.readUntil(1000);
                device.drain();
            });
        }
        QVERIFY(!secondBegunBeforeWork);
        QVERIFY(firstHeardDuringWork);
        const QList<qint16> out = device.played();
        QCOMPARE(out.count(1000), kRate * 3);
        QCOMPARE(out.count(-2000), kRate / 5);
        QCOMPARE(out.indexOf(-2000), out.lastIndexOf(1000) + 1);
    }

    void unreadableFileIsIgnored_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("garbage") << QByteArray(5000, '\x5a');
        QTest::newRow("cut-off header") << constantWave(3000, 100).left(30);
    }

    void unreadableFileIsIgnored() {
        QFETCH(QByteArray, bytes);
        const QString bad = bytes.isEmpty() ? path("none.wav") : writeFile("bad.wav", bytes);
        const QString good = writeWave("good.wav", 3000, 0.1);
        {
            SdlSound sound;
            sound.play(bad, Sound::Mode::Sync);
            sound.play(good, Sound::Mode::Sync); // the player still works afterwards
        }
        const QList<qint16> out = rendered();
        QCOMPARE(out.count(3000), kRate / 10);
        QCOMPARE(out.count(0x5a5a), 0);
    }

    void deviceThatCannotOpenIsIgnored() {
        qputenv("SDL_AUDIODRIVER", "no-such-driver");
        const QString wave = endlessWave();
        SdlSound sound;
        sound.play(wave, Sound::Mode::Sync); // returns: it does not wait for the sound
        sound.play(wave, Sound::Mode::Sync);
        sound.play(wave, Sound::Mode::Sync);
        bool worked = false;
        sound.playInTurn({wave, wave}, [&] { worked = true; });
        QVERIFY(worked);
        QVERIFY(!QFile::exists(path("rendered.raw")));
    }

    // The program's player: the module's SDL player, made on a thread of its own.
    void moduleSoundPlaysWhole() {
        const QString wave = writeWave("short.wav", 3000, 0.2);
        bool worked = false;
        {
            LazySound sound(qEnvironmentVariable("TW_BUILD_DIR") + "/tintwork-sound");
            sound.play(wave, Sound::Mode::Sync);
            sound.playInTurn({wave}, [&] { worked = true; });
        }
        QVERIFY(worked);
        QCOMPARE(rendered().count(3000), 2 * kRate / 5);
    }

    void withoutTheModuleSoundsAreSkipped() {
        const QString wave = endlessWave();
        bool worked = false;
        {
            LazySound sound(path("no-such-module"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No sound: "));
            sound.play(wave, Sound::Mode::Sync); // returns: it does not wait for the sound
            sound.play(wave, Sound::Mode::Sync);
            sound.playInTurn({wave, wave}, [&] { worked = true; });
        }
        QVERIFY(worked);
        QVERIFY(rendered().isEmpty());
    }

    void busIsDeclaredMissingOnlyWhenNoneRuns_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("busSocket"); // in the runtime folder
        QTest::addColumn<QByteArray>("standIn");
        QTest::newRow("address given")
            << QByteArray("unix:path=/run/user/1000/bus") << false << QByteArray();
        QTest::newRow("socket in the runtime folder") << QByteArray() << true << QByteArray();
        QTest::newRow("no bus") << QByteArray() << false << QByteArray("disabled:");
    }
    void busIsDeclaredMissingOnlyWhenNoneRuns() {
        QFETCH(QByteArray, address);
        QFETCH(bool, busSocket);
        QFETCH(QByteArray, standIn);
        QTemporaryDir runtime;
        if (busSocket)
            QVERIFY(QFile(runtime.filePath(QStringLiteral("bus"))).open(QIODevice::WriteOnly));
        QCOMPARE(LazySound::sessionBusStandIn(address, runtime.path()), standIn);
        if (address.isEmpty() && !busSocket)
            QCOMPARE(LazySound::sessionBusStandIn(address, QString()), standIn);
    }

    void leavesInterruptAndTerminateToTheProgram() {
        void (*handler)(int) = [](int) {};
        const auto previousInt = std::signal(SIGINT, handler);
        const auto previousTerm = std::signal(SIGTERM, handler);
        {
            SdlSound sound;
            sound.play(writeWave("short.wav", 3000, 0.05), Sound::Mode::Sync);
        }
        QVERIFY(std::signal(SIGINT, previousInt) == handler);
        QVERIFY(std::signal(SIGTERM, previousTerm) == handler);
    }
};

QTEST_GUILESS_MAIN(TestSound)
#include "test_sound.moc"
