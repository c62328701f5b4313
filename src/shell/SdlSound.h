#pragma once

#include "shell/Platform.h"

#include <QTimer>

#include <cstdint>
#include <vector>

namespace tintwork {

// Plays wave files through SDL 2's audio subsystem (no SDL windows, no signal
// handlers). The default device is opened on the first play and closed again
// after a few quiet seconds: an open device streams silence on a thread of its
// own, which would cost an idle game more than its clock does; each file is converted to the
// device's format and queued, and a new sound replaces the one still playing. A missing or
// unreadable file, or a device that cannot be opened, is ignored: play() then returns at once.
class SdlSound final : public Sound {
public:
    SdlSound();
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Async returns at once; Sync returns when the whole sound has been played.
    void play(const QString& wavePath, Mode mode) override;

    // What is asked of the device (with 16-bit samples, the wave files' own
    // format); a device may settle on another, and sounds are converted to it.
    static constexpr int kPreferredRate = 22050;
    static constexpr int kPreferredChannels = 1;

private:
    bool openDevice();
    // The file's samples in the device's format; empty when it cannot be read.
    std::vector<std::uint8_t> loadConverted(const QString& wavePath) const;
    void waitUntilPlayed(double seconds) const;
    void closeDevice();
    void closeWhenQuiet(double soundSeconds);

    bool deviceMissing_ = false; // no second attempt: a missing device must not slow every click
    QTimer idleClose_;
    bool subsystemUp_ = false;
    std::uint32_t device_ = 0; // SDL_AudioDeviceID, 0 while closed
    std::uint16_t format_ = 0; // the device's SDL_AudioFormat
    int channels_ = 0;
    int rate_ = 0;
    int bufferFrames_ = 0;
};

} // namespace tintwork
