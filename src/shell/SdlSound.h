#pragma once

#include "app/Platform.h"

#include <QTimer>

#include <cstdint>
#include <memory>
#include <thread>

namespace tintwork {

// Plays wave files through SDL 2's audio subsystem (no SDL windows, no signal
// handlers). The subsystem starts, and the default device opens, on a thread of
// their own as soon as the player is made, so that the program's windows are built
// meanwhile. The device is closed after a few quiet seconds (an open device streams
// silence on a thread of its own, which would cost an idle game more than its clock
// does) and opened again by the next sound. It may be made on any thread; its
// timer works on the program's main thread, where it is used. Each file is converted to the
// device's format and handed to the device's callback; a new sound replaces the one still playing.
// A missing or unreadable file, or a device that cannot be opened, is ignored: play() then returns
// at once.
class SdlSound final : public Sound {
public:
    SdlSound();
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Async returns at once; Sync returns when the sound's last sample has been played.
    void play(const QString& wavePath, Mode mode) override;
    // The files' samples go to the device as one sound, so they follow each other
    // without a gap while `meanwhile` runs.
    void playInTurn(const QStringList& wavePaths, const std::function<void()>& meanwhile) override;

    // What is asked of the device (with 16-bit samples, the wave files' own
    // format); a device may settle on another, and sounds are converted to it.
    static constexpr int kPreferredRate = 22050;
    static constexpr int kPreferredChannels = 1;

private:
    struct Playback; // shared with the device's callback

    bool openDevice();
    bool deviceReady();
    // The file's samples in the device's format; empty when it cannot be read.
    std::vector<std::uint8_t> loadConverted(const QString& wavePath) const;
    // Hands the samples to the device in place of the sound playing; gives their
    // length in seconds, 0 when there are none (nothing changes then).
    double start(std::vector<std::uint8_t> pcm);
    void waitUntilPlayed(double seconds) const;
    void closeDevice();
    void closeWhenQuiet(double soundSeconds);

    std::unique_ptr<Playback> playback_;
    std::thread startUp_;        // opens the device the first time
    bool deviceMissing_ = false; // no second attempt: a missing device must not slow every click
    QTimer idleClose_;
    bool subsystemUp_ = false;
    std::uint32_t device_ = 0; // SDL_AudioDeviceID, 0 while closed
    std::uint16_t format_ = 0; // the device's SDL_AudioFormat
    int channels_ = 0;
    int rate_ = 0;
};

} // namespace tintwork
