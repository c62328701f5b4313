/*
 * Plays WAV files through an SDL audio device whose samples come from a shared Playback buffer.
 * Each file is loaded and converted to the format the device actually opened with, then placed in
 * Playback, which SDL's audio thread drains under its mutex and pads with silence. The device is
 * opened on a start-up thread, which deviceReady() joins before any sound. A single-shot timer
 * closes the device after a quiet spell, and the next sound opens it again.
 */
#include "shell/SdlSound.h"

#include <QCoreApplication>
#include <QFile>
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace tintwork {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a player's next click finds the device still open.
constexpr double kQuietSecondsBeforeClose = 5.0;

// Converts seconds to clock ticks; 0.5 becomes 500 ms.
Clock::duration secondsToDuration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

// The sound being played. The device's callback takes its samples from here, on
// SDL's audio thread, and tells when the first and the last of them went out.
struct SdlSound::Playback {
    std::mutex mutex;
    std::condition_variable allHandedOver;
    std::vector<std::uint8_t> pcm;
    // Bytes of pcm already given to the device.
    std::size_t offset = 0;
    Clock::time_point started; // when its first sample went to the device
    std::uint8_t silence = 0;

    // A new sound replaces whatever of the old one was still unplayed.
    void replace(std::vector<std::uint8_t> samples) {
        const std::lock_guard lock(mutex);
        pcm = std::move(samples);
        offset = 0;
        started = {};
    }
    bool pending() {
        const std::lock_guard lock(mutex);
        return offset < pcm.size();
    }

    // Copies at most length bytes and fills the rest with silence. With 1000 bytes of pcm, an
    // offset of 768 and a length of 512, it copies 232 bytes, writes 280 silence bytes, and wakes
    // the waiters.
    static void SDLCALL fill(void* self, Uint8* stream, int length) {
        auto* playback = static_cast<Playback*>(self);
        const std::lock_guard lock(playback->mutex);
        const std::size_t wanted = static_cast<std::size_t>(length);
        const std::size_t taken = std::min(wanted, playback->pcm.size() - playback->offset);
        if (taken > 0) {
            if (playback->offset == 0)
                playback->started = Clock::now();
            std::memcpy(stream, playback->pcm.data() + playback->offset, taken);
            playback->offset += taken;
            if (playback->offset == playback->pcm.size())
                playback->allHandedOver.notify_all();
        }
        std::memset(stream + taken, playback->silence, wanted - taken);
    }
};

SdlSound::SdlSound() : playback_(std::make_unique<Playback>()) {
    // Keeps the timer on the application's thread, whichever thread constructs this.
    if (const QCoreApplication* app = QCoreApplication::instance())
        idleClose_.moveToThread(app->thread());
    idleClose_.setSingleShot(true);
    idleClose_.callOnTimeout([this] {
        // A sound still playing postpones the close by another quiet spell rather than cutting it
        // off.
        if (device_ != 0 && playback_->pending())
            closeWhenQuiet(0);
        else
            closeDevice();
    });
    startUp_ = std::thread([this] { openDevice(); });
}

SdlSound::~SdlSound() {
    // The start-up thread must finish before the device it may be opening is closed.
    if (startUp_.joinable())
        startUp_.join();
    closeDevice();
    if (subsystemUp_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSound::deviceReady() {
    if (startUp_.joinable())
        startUp_.join();
    // Also reopens a device that the idle timer closed.
    return openDevice();
}

bool SdlSound::openDevice() {
    if (device_ != 0)
        return true;
    // A failure sticks, so a machine without audio does not retry on every sound.
    if (deviceMissing_)
        return false;
    if (!subsystemUp_) {
        // SIGINT and SIGTERM belong to the program's own orderly quit.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            deviceMissing_ = true;
            return false;
        }
        subsystemUp_ = true;
    }

    SDL_AudioSpec want{};
    want.freq = kPreferredRate;
    want.format = AUDIO_S16SYS;
    want.channels = kPreferredChannels;
    // About 12 ms: a click on a tile is heard at once, and a sound waits no longer
    // than that for the device to take its first samples.
    want.samples = 256;
    want.callback = &Playback::fill;
    want.userdata = playback_.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (id == 0) {
        deviceMissing_ = true;
        return false;
    }
    device_ = id;
    format_ = have.format;
    channels_ = have.channels;
    rate_ = have.freq;
    playback_->silence = have.silence;
    return true;
}

std::vector<std::uint8_t> SdlSound::loadConverted(const QString& wavePath) const {
    std::vector<std::uint8_t> out;
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(QFile::encodeName(wavePath).constData(), &spec, &samples, &length) == nullptr)
        return out;
    SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, format_,
                                                 static_cast<Uint8>(channels_), rate_);
    if (stream != nullptr && SDL_AudioStreamPut(stream, samples, static_cast<int>(length)) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        out.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
        const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size()));
        // A negative count means an error and leaves the buffer empty.
        out.resize(static_cast<std::size_t>(std::max(got, 0)));
    }
    SDL_FreeAudioStream(stream);
    SDL_FreeWAV(samples);
    return out;
}

double SdlSound::start(std::vector<std::uint8_t> pcm) {
    if (pcm.empty())
        return 0;
    // For 16-bit stereo at 44100 Hz, a frame is 4 bytes, so 176400 bytes make 1.0 s.
    const int frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
    const double seconds = static_cast<double>(pcm.size()) / frameBytes / rate_;
    playback_->replace(std::move(pcm));
    // Unpauses the device so the callback starts taking the new samples.
    SDL_PauseAudioDevice(device_, 0);
    return seconds;
}

void SdlSound::play(const QString& wavePath, Mode mode) {
    if (!deviceReady())
        return;
    const double seconds = start(loadConverted(wavePath));
    if (seconds == 0)
        return;
    if (mode == Mode::Sync)
        waitUntilPlayed(seconds);
    // An async sound keeps the device open for its own length plus the quiet spell.
    closeWhenQuiet(mode == Mode::Sync ? 0 : seconds);
}

void SdlSound::playInTurn(const QStringList& wavePaths, const std::function<void()>& meanwhile) {
    // The files are joined into one buffer so they play without gaps; any that fail to load are
    // skipped.
    std::vector<std::uint8_t> pcm;
    if (deviceReady())
        for (const QString& path : wavePaths) {
            const std::vector<std::uint8_t> one = loadConverted(path);
            pcm.insert(pcm.end(), one.begin(), one.end());
        }
    const double seconds = start(std::move(pcm));
    // Runs while the sound plays, and also when nothing could be played.
    meanwhile();
    if (seconds == 0)
        return;
    waitUntilPlayed(seconds);
    closeWhenQuiet(0);
}

void SdlSound::closeWhenQuiet(double soundSeconds) {
    // A 1.2 s sound gives 6200 ms; starting again replaces any earlier countdown.
    idleClose_.start(int((soundSeconds + kQuietSecondsBeforeClose) * 1000));
}

void SdlSound::closeDevice() {
    idleClose_.stop();
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    // Reset so the next openDevice() opens a new device.
    device_ = 0;
}

// Returns once the callback has handed the last sample to the device and the
// sound's own length has passed since its first sample went out. A device that
// stops taking samples cannot hold the caller for long.
void SdlSound::waitUntilPlayed(double seconds) const {
    const Clock::duration length = secondsToDuration(seconds);
    // The handover wait is capped at the sound's length plus two seconds.
    const Clock::time_point latest = Clock::now() + length + std::chrono::seconds(2);
    Playback& playback = *playback_;
    std::unique_lock lock(playback.mutex);
    playback.allHandedOver.wait_until(lock, latest,
                                      [&] { return playback.offset >= playback.pcm.size(); });
    // If no sample ever went out, there is nothing left to wait for.
    const Clock::time_point end = playback.started == Clock::time_point{}
                                      ? Clock::now()
                                      : std::min(latest, playback.started + length);
    // The sleep happens without the lock, so the callback can keep filling.
    lock.unlock();
    std::this_thread::sleep_until(end);
}

} // namespace tintwork
