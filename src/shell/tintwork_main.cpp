#include "shell/Main.h"

#include "Version.h"
#include "app/ProgramModule.h"
#include "settings/GameState.h"
#include "shell/Artwork.h"
#include "shell/CommandLine.h"
#include "shell/Forms.h"
#include "shell/LazySound.h"
#include "shell/MDIForm1.h"
#include "shell/PlatformServices.h"
#include "shell/QuitSignals.h"
#include "shell/WindowSystem.h"

#include <QApplication>
#include <cstdio>

#ifdef TINTWORK_TEST_HOOKS
#include "settings/HiveStore.h"

#include <QThread>
#endif

using namespace tintwork;

namespace {

CommandLine readCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parseCommandLine(arguments, QStringLiteral(TINTWORK_EDITION_NAME),
                            Hive::defaultLocation());
}

#ifdef TINTWORK_TEST_HOOKS
// The test program only (never the game): TINTWORK_SAVE_STALL_MS=N announces each
// value of a combined write, and each write of a commit made of several, on
// standard error and then waits N ms, so that a test can kill the program at a
// known point inside the write session.
void stallAfter(const char* what, int done, int of) {
    static const int stallMs = qEnvironmentVariableIntValue("TINTWORK_SAVE_STALL_MS");
    if (stallMs <= 0)
        return;
    if (of > 0)
        std::fprintf(stderr, "%s: %d of %d\n", what, done, of);
    else
        std::fprintf(stderr, "%s: %d written\n", what, done);
    std::fflush(stderr);
    QThread::msleep(stallMs);
}

void stallAfterValue(int written) {
    stallAfter("save", written, 0);
}

void stallAfterCommitStep(int step, int steps) {
    stallAfter("commit", step, steps);
}
#endif

} // namespace

int main(int argc, char* argv[]) {
    // --version, --help and a faulty switch are answered without a display: no
    // window system is touched.
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.reply) {
        std::fputs(commandLine.reply->toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!commandLine.error.isEmpty()) {
        std::fputs(commandLine.error.toLocal8Bit().constData(), stderr);
        return 2;
    }
    LazySound::keepAudioFromLaunchingBus();
    chooseWindowPlatform();
    // A widget made native must not make its siblings native too: on Wayland
    // each becomes a subsurface whose new picture shows only with its parent's
    // next one, so the board would be drawn a change late.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kProductName));
    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("tintwork"));
    // The program ends when the board's close sequence has unloaded the windows.
    QApplication::setQuitOnLastWindowClosed(false);

    // The audio starts up on its own thread while the splash is built.
    LazySound sound(moduleBesideProgram(kSoundModuleName));
    QtMessageBox messageBox;
    ProcessLauncher launcher;
    OsSystemNames names;
    const std::unique_ptr<Pointer> pointer = makeSystemPointer();
    Platform platform{sound, messageBox, launcher, names, *pointer};

    GameState& state = gameState();
#ifdef TINTWORK_TEST_HOOKS
    state.valueWritten = stallAfterValue;
    setCommitStepHook(stallAfterCommitStep);
#endif
    state.programDir = QCoreApplication::applicationDirPath();
    Forms forms(state, platform);
    forms.onProgramEnd = [] { QCoreApplication::quit(); };

    // A request to quit, or the end of the desktop session, closes the frame,
    // which saves the game like any other close.
    auto closeOrderly = [&forms] {
        if (MDIForm1* frame = forms.mainWindowIfLoaded())
            frame->close();
        else
            QCoreApplication::quit();
    };
    QObject::connect(&app, &QGuiApplication::commitDataRequest, closeOrderly);

    Main(forms, Hive::defaultLocation(), QStringLiteral(TINTWORK_EDITION_NAME), systemDraw(),
         commandLine.edgeMarks);
    // Only from here on: until the event loop runs, nothing could carry out the
    // orderly close, and a quit signal during the start (say, while the store is
    // checked, or a notice waits) ends the program at once, as by default. The
    // store's writes there are single transactions, which a kill leaves whole.
    QuitSignals quitSignals(closeOrderly);
    return app.exec();
}
