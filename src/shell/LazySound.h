#pragma once

#include "app/Platform.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <thread>

namespace tintwork {

// The module that holds the SDL player (SdlSound), and its one exported function.
inline constexpr char kSoundModuleName[] = "tintwork-sound";
inline constexpr char kCreateSound[] = "tintworkCreateSound";
using CreateSound = Sound* (*)();

// The program's sound: the SDL player from the sound module, which is loaded, and
// whose device opens, on a thread of its own from the moment this is made, while
// the windows are built. play() waits for that only when it has not yet finished.
// Without the module every sound is silently skipped, as with a missing device.
class LazySound final : public Sound {
public:
    explicit LazySound(const QString& modulePath);
    ~LazySound() override;
    LazySound(const LazySound&) = delete;
    LazySound& operator=(const LazySound&) = delete;

    void play(const QString& wavePath, Mode mode) override;
    void playInTurn(const QStringList& wavePaths, const std::function<void()>& meanwhile) override;

    // SDL's audio start-up connects to the session bus. Where no session bus runs,
    // the bus library would try to launch one (a fork and a search of PATH for
    // dbus-launch); this tells it there is none. Call before any thread starts.
    static void keepAudioFromLaunchingBus();
    // The session bus address to set for that, given the current one and the
    // runtime folder where a session bus has its socket; empty: leave it alone.
    static QByteArray sessionBusStandIn(const QByteArray& address, const QString& runtimeDir);

private:
    std::thread loader_;
    std::unique_ptr<Sound> player_;
    QString problem_;

    Sound* player();
};

} // namespace tintwork
