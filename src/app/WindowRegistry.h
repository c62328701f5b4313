#pragma once

#include "app/Platform.h"
#include "settings/GameState.h"

#include <QString>
#include <functional>

namespace tintwork {

// What a window may ask of the program's other windows, without knowing their
// classes: the game and campaign windows see this; the shell's Forms makes the
// windows and answers. A window is made on first reference and destroyed by its
// unload. The shared game state and the platform services travel with it.
class WindowRegistry {
public:
    WindowRegistry(GameState& gameState, Platform& services)
        : state(gameState), platform(services) {}
    virtual ~WindowRegistry() = default;
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    GameState& state;
    Platform& platform;

    virtual void showAbout() = 0;          // not modal; brought forward when already open
    virtual void showHelp() = 0;           // the help topics; a message when the file is missing
    virtual void showEntryForm() = 0;      // not modal; made on first use
    virtual void loadCongratulation() = 0; // does nothing while the dialog is loaded

    virtual void unloadAbout() = 0;
    virtual void unloadHelp() = 0;
    virtual void unloadEntryForm() = 0;
    virtual void unloadMainWindow() = 0;
    virtual void unloadCongratulation() = 0;

    // Plays a sound effect from the program's directory, gated by the sound switch.
    void playEffect(const QString& fileName, Sound::Mode mode) const {
        if (state.preferences.soundOn())
            platform.sound.play(state.programFile(fileName), mode);
    }

    // Called when the close sequence has unloaded the windows: the program's end.
    std::function<void()> onProgramEnd;
    void endProgram() const {
        if (onProgramEnd)
            onProgramEnd();
    }
};

} // namespace tintwork
