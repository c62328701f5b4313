#pragma once

#include "settings/GameState.h"
#include "shell/Platform.h"

#include <QPointer>
#include <QString>
#include <functional>

namespace tintwork {

class MDIForm1;
class Desktop;
class frmSplash;
class frmAbout;
class HelpWindow;
class SubForm;
class FrmCongratuation;

// The program's windows, one instance of each at most. A window is made on first
// reference and destroyed by its unload; every window reaches the others, the
// shared game state and the platform services through this object.
class Forms {
public:
    Forms(GameState& state, Platform& platform);
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    GameState& state;
    Platform& platform;

    // Loading on first reference, as a window system loads a form.
    void showSplash();
    MDIForm1& mainWindow();
    void showAbout();          // not modal; brought forward when already open
    void showHelp();           // the help topics; a message when the help file is missing
    void showEntryForm();      // not modal; made on first use
    void loadCongratulation(); // does nothing while the dialog is loaded

    void unloadSplash();
    void unloadAbout();
    void unloadHelp();
    void unloadEntryForm();
    void unloadMainWindow();
    void unloadCongratulation();

    // Null while the window is not loaded.
    frmSplash* splash() const;
    MDIForm1* mainWindowIfLoaded() const;
    Desktop* desktop() const;
    frmAbout* about() const;
    HelpWindow* help() const;
    SubForm* entryForm() const;
    FrmCongratuation* congratulation() const;

    // The program's sound switch: the check mark of the Game menu's Sound Effect.
    bool soundOn() const;
    // Plays a sound effect from the program's directory, gated by the sound switch.
    void playEffect(const QString& fileName, Sound::Mode mode) const;
    // The text of the main window's status panel (1..3), empty when not loaded.
    QString statusPanelText(int panel) const;

    QString helpFilePath() const;

    // Called when the close sequence has unloaded the windows: the program's end.
    std::function<void()> onProgramEnd;
    void endProgram() const {
        if (onProgramEnd)
            onProgramEnd();
    }

private:
    QPointer<frmSplash> splash_;
    QPointer<MDIForm1> mainWindow_;
    QPointer<frmAbout> about_;
    QPointer<HelpWindow> help_;
    QPointer<SubForm> entryForm_;
    QPointer<FrmCongratuation> congratulation_;
};

} // namespace tintwork
