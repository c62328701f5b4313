#include "shell/Forms.h"

#include "campaign/FrmCongratuation.h"
#include "campaign/SubForm.h"
#include "game/Accessibility.h"
#include "game/Desktop.h"
#include "shell/HelpWindow.h"
#include "shell/MDIForm1.h"
#include "shell/frmAbout.h"
#include "shell/frmSplash.h"

namespace tintwork {

namespace {

// Hides a window at once and destroys it once control is back in the event loop,
// so a window may unload itself from inside one of its own handlers.
template <class W> void unload(QPointer<W>& window) {
    if (!window)
        return;
    W* w = window.data();
    window.clear();
    w->hide();
    w->deleteLater();
}

void bringForward(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

Forms::Forms(GameState& gameState, Platform& services) : WindowRegistry(gameState, services) {
    installAccessibility();
}

Forms::~Forms() {
    delete splash_.data();
    delete about_.data();
    delete help_.data();
    delete entryForm_.data();
    delete congratulation_.data();
    delete mainWindow_.data();
    delete preparedMainWindow_.data();
}

void Forms::showSplash() {
    if (!splash_)
        splash_ = new frmSplash(*this);
}

void Forms::prepareMainWindow() {
    if (!mainWindow_ && !preparedMainWindow_)
        preparedMainWindow_ = new MDIForm1(*this);
}

MDIForm1& Forms::mainWindow() {
    if (!mainWindow_) {
        prepareMainWindow();
        MDIForm1* frame = preparedMainWindow_;
        preparedMainWindow_.clear();
        // Loaded for the others only once it shows: a quit asked for while the
        // board's notice is open still finds no frame to close.
        frame->showLoaded();
        mainWindow_ = frame;
    }
    return *mainWindow_;
}

void Forms::showAbout() {
    if (!about_)
        about_ = new frmAbout(*this);
    bringForward(about_);
}

void Forms::showHelp() {
    if (!help_) {
        auto* window = new HelpWindow(*this);
        const QString problem = window->load(helpFilePath());
        if (!problem.isEmpty()) {
            delete window;
            platform.messageBox.show(problem, mb::Exclamation);
            return;
        }
        help_ = window;
    }
    bringForward(help_);
}

void Forms::showEntryForm() {
    if (!entryForm_)
        entryForm_ = new SubForm(*this);
    bringForward(entryForm_);
}

void Forms::loadCongratulation() {
    if (!congratulation_)
        congratulation_ = new FrmCongratuation(*this, mainWindowIfLoaded());
}

void Forms::unloadSplash() {
    unload(splash_);
}
void Forms::unloadAbout() {
    unload(about_);
}
void Forms::unloadHelp() {
    unload(help_);
}
void Forms::unloadEntryForm() {
    // An upload's wait loop may be running below us; it must end with the form.
    if (entryForm_)
        entryForm_->abandonUpload();
    unload(entryForm_);
}
void Forms::unloadMainWindow() {
    unload(mainWindow_);
}
void Forms::unloadCongratulation() {
    unload(congratulation_);
}

frmSplash* Forms::splash() const {
    return splash_;
}
MDIForm1* Forms::mainWindowIfLoaded() const {
    return mainWindow_;
}
frmAbout* Forms::about() const {
    return about_;
}
HelpWindow* Forms::help() const {
    return help_;
}
SubForm* Forms::entryForm() const {
    return entryForm_;
}
FrmCongratuation* Forms::congratulation() const {
    return congratulation_;
}

Desktop* Forms::desktop() const {
    return mainWindow_ ? mainWindow_->desktop() : nullptr;
}

QString Forms::helpFilePath() const {
    return state.programFile(QStringLiteral("TWKHELPFORDEMO.HLP"));
}

} // namespace tintwork
