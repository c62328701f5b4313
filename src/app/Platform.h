#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tintwork {

// Platform services. Windows call the platform only through these, so tests can
// watch and answer them; the program wires in the real ones (see PlatformServices).

class Sound {
public:
    enum class Mode { Async, Sync };
    virtual ~Sound() = default;
    // Plays a wave file. Async returns at once; Sync returns when the sound has
    // ended. A new sound replaces one that is playing. A missing file or a
    // failed playback is ignored.
    virtual void play(const QString& wavePath, Mode mode) = 0;
    // Plays the files one after the other, each to its end, as Sync plays in turn
    // would, and runs `meanwhile` on the calling thread while they play; returns
    // when both have ended. A player that cannot play in the background plays the
    // sounds first, as this default does.
    virtual void playInTurn(const QStringList& wavePaths, const std::function<void()>& meanwhile) {
        for (const QString& path : wavePaths)
            play(path, Mode::Sync);
        meanwhile();
    }
};

// Message box styles: an icon plus a button set, as the numbers add up.
namespace mb {
inline constexpr int OkOnly = 0;
inline constexpr int YesNo = 4;
inline constexpr int Critical = 16;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
// Answers.
inline constexpr int Ok = 1;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace mb

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Modal; an empty title shows the application title, "Tintwork". Returns the answer.
    virtual int show(const QString& text, int style, const QString& title = QString()) = 0;
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the program at this path as a separate process, without a shell and
    // without arguments; does not wait. False when it could not be started.
    virtual bool start(const QString& programPath) = 0;
};

class SystemNames {
public:
    virtual ~SystemNames() = default;
    virtual QString machineName() = 0;
    virtual QString logonName() = 0;
    // Where this machine's system-information program is, or empty text.
    virtual QString systemInfoProgram() = 0;
};

class Pointer {
public:
    virtual ~Pointer() = default;
    // True while a pointer button is held anywhere on the display, as while the
    // window manager resizes a window by the pointer (it holds the grab then, so
    // the window itself never sees the button). False where the window system
    // does not tell.
    virtual bool buttonHeld() = 0;
};

struct Platform {
    Sound& sound;
    MessageBox& messageBox;
    Launcher& launcher;
    SystemNames& names;
    Pointer& pointer;
};

} // namespace tintwork
