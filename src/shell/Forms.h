#pragma once

#include "app/WindowRegistry.h"

#include <QPointer>
#include <QString>

namespace tintwork {

class MDIForm1;
class Desktop;
class frmSplash;
class frmAbout;
class HelpWindow;
class SubForm;
class FrmCongratuation;

// The program's windows, one instance of each at most: the registry that makes
// them (see WindowRegistry), with what only the shell asks of it.
class Forms final : public WindowRegistry {
public:
    Forms(GameState& state, Platform& platform);
    ~Forms() override;

    // Loading on first reference, as a window system loads a form.
    void showSplash();
    // Builds the main window and its board, hidden and with the clock stopped, so
    // that mainWindow() has only to show it.
    void prepareMainWindow();
    MDIForm1& mainWindow();
    void showAbout() override;
    void showHelp() override;
    void showEntryForm() override;
    void loadCongratulation() override;

    void unloadSplash();
    void unloadAbout() override;
    void unloadHelp() override;
    void unloadEntryForm() override;
    void unloadMainWindow() override;
    void unloadCongratulation() override;

    // Null while the window is not loaded.
    frmSplash* splash() const;
    MDIForm1* mainWindowIfLoaded() const;
    Desktop* desktop() const;
    frmAbout* about() const;
    HelpWindow* help() const;
    SubForm* entryForm() const;
    FrmCongratuation* congratulation() const;

    QString helpFilePath() const;

private:
    QPointer<frmSplash> splash_;
    QPointer<MDIForm1> mainWindow_;
    QPointer<MDIForm1> preparedMainWindow_; // built, not yet shown: not loaded for the others
    QPointer<frmAbout> about_;
    QPointer<HelpWindow> help_;
    QPointer<SubForm> entryForm_;
    QPointer<FrmCongratuation> congratulation_;
};

} // namespace tintwork
