#include "game/Board.h"
#include "game/Desktop.h"
#include "settings/Startup.h"
#include "shell/MDIForm1.h"
#include "shell/frmSplash.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <functional>

using namespace tintwork;
using test::FakePlatform;

namespace {

// Records the sounds and lets the test act while one "plays".
struct ScriptedSound : test::FakeSound {
    std::function<void()> whilePlaying;
    // When set, sounds played in turn "play" on after the caller's work, and this
    // looks at what the work left while they do.
    std::function<void()> afterWork;
    void play(const QString& wavePath, Mode mode) override {
        FakeSound::play(wavePath, mode);
        if (whilePlaying)
            whilePlaying();
    }
    void playInTurn(const QStringList& wavePaths, const std::function<void()>& meanwhile) override {
        if (!afterWork) {
            Sound::playInTurn(wavePaths, meanwhile);
            return;
        }
        for (const QString& path : wavePaths)
            FakeSound::play(path, Mode::Sync);
        meanwhile();
        afterWork();
    }
};

MDIForm1* builtFrame() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<MDIForm1*>(window))
            return frame;
    return nullptr;
}

// Notes, when the splash is hidden, whether the main window is loaded by then.
struct HideWatcher : QObject {
    Forms& forms;
    bool hidden = false;
    bool mainWindowLoadedWhenHidden = false;
    explicit HideWatcher(Forms& f) : forms(f) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            mainWindowLoadedWhenHidden = forms.mainWindowIfLoaded() != nullptr;
        }
        return false;
    }
};

} // namespace

class TestSplash : public QObject {
    Q_OBJECT

    GameState state;
    FakePlatform fake;
    ScriptedSound sound;
    Platform platform{sound, fake.messageBox, fake.launcher, fake.names, fake.pointer};
    std::unique_ptr<Forms> forms;

private slots:
    void init() {
        state.editionName = QStringLiteral("Demo");
        state.programDir = QStringLiteral("/opt/tintwork");
        state.useHive(Hive::inMemory());
        InitSettings(state, [] { return 123; });
        sound.calls.clear();
        sound.whilePlaying = nullptr;
        sound.afterWork = nullptr;
        fake.messageBox.shown.clear();
        forms = std::make_unique<Forms>(state, platform);
    }
    void cleanup() { forms.reset(); }

    void labels_data() {
        QTest::addColumn<QString>("edition");
        QTest::newRow("Demo") << "Demo";
        QTest::newRow("another edition") << "Gold";
    }
    void labels() {
        QFETCH(QString, edition);
        state.editionName = edition;
        frmSplash splash(*forms);
        QVERIFY(splash.isVisible());
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("LblVersion"))->text(),
                 QStringLiteral("Version 3.3.2"));
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("LblProductName"))->text(), edition);
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.palette().color(QPalette::Window), QColor(192, 192, 192));
        QVERIFY(!splash.findChild<QLabel*>(QStringLiteral("Command1"))->pixmap().isNull());
        QCOMPARE(splash.contentsRect().size(), QSize(3720 / 15, 2055 / 15));
    }

    // The two sounds play in full whatever the sound switch says, then the main
    // window comes up before the splash goes.
    void handOver() {
        state.settings->WriteSetting(QStringLiteral("SoundEffect"), QStringLiteral("FALSE"));
        HideWatcher watcher(*forms);
        forms->showSplash();
        frmSplash* splash = forms->splash();
        QVERIFY(splash);
        splash->installEventFilter(&watcher);

        QTRY_VERIFY(!forms->splash());
        QVERIFY(forms->mainWindowIfLoaded());
        QVERIFY(watcher.hidden);
        QVERIFY(watcher.mainWindowLoadedWhenHidden);
        QCOMPARE(sound.files(), (QStringList{"Drumroll.wav", "Chimes.wav"}));
        for (const auto& call : sound.calls)
            QCOMPARE(call.mode, Sound::Mode::Sync);
    }

    // The main window is built while the sounds play, and nothing of it reaches
    // the player before they have ended: no frame, no notice, no running clock.
    void mainWindowBuiltWhileTheSoundsPlay() {
        // Two tiles on one cell: the board repairs the arrangement and says so.
        state.settings->WriteSetting(QStringLiteral("Puzzle2"), QStringLiteral("1"));
        bool built = false, shown = true, told = true, ticking = true, loaded = true;
        sound.afterWork = [&] {
            const MDIForm1* frame = builtFrame();
            built = frame && frame->desktop();
            shown = frame && frame->isVisible();
            ticking = built && frame->desktop()->clockRunning();
            told = !fake.messageBox.shown.isEmpty();
            loaded = forms->mainWindowIfLoaded() != nullptr;
        };
        forms->showSplash();
        QTRY_VERIFY(!forms->splash());
        QVERIFY(built);
        QVERIFY(!shown);
        QVERIFY(!ticking);
        QVERIFY(!told);
        QVERIFY(!loaded);

        MDIForm1* frame = forms->mainWindowIfLoaded();
        QVERIFY(frame);
        QCOMPARE(frame, builtFrame());
        QVERIFY(frame->isVisible());
        QVERIFY(frame->desktop()->clockRunning());
        QCOMPARE(fake.messageBox.shown.size(), 1);
        QCOMPARE(fake.messageBox.shown[0].text, repairedArrangementText());
        QCOMPARE(sound.files(), (QStringList{"Drumroll.wav", "Chimes.wav"}));
    }

    // Ticks that fall due while the hand-over runs (events run during the sounds
    // here) find nothing more to do.
    void handOverRunsOnce() {
        QPointer<frmSplash> splash;
        sound.whilePlaying = [&] {
            if (splash)
                splash->Timer1_Timer();
            QTest::qWait(30);
        };
        forms->showSplash();
        splash = forms->splash();
        QTRY_VERIFY(!forms->splash());
        // Once the splash is destroyed, no tick of its can fall due any more.
        QTRY_VERIFY(!splash);
        QCOMPARE(sound.files(), (QStringList{"Drumroll.wav", "Chimes.wav"}));
        QVERIFY(forms->mainWindowIfLoaded());
    }
};

QTEST_MAIN(TestSplash)
#include "test_splash.moc"
