#include "shell/SdlSound.h"

#include <QFile>
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <thread>

namespace tintwork {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a player's next click finds the device still open.
constexpr double kQuietSecondsBeforeClose = 5.0;

Clock::duration secondsToDuration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

SdlSound::SdlSound() {
    idleClose_.setSingleShot(true);
    idleClose_.callOnTimeout([this] {
        if (device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0)
            closeWhenQuiet(0);
        else
            closeDevice();
    });
}

SdlSound::~SdlSound() {
    closeDevice();
    if (subsystemUp_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSound::openDevice() {
    if (device_ != 0)
        return true;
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
    want.samples = 512; // about 23 ms: a click on a tile is heard at once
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
    bufferFrames_ = have.samples;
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
        out.resize(static_cast<std::size_t>(std::max(got, 0)));
    }
    SDL_FreeAudioStream(stream);
    SDL_FreeWAV(samples);
    return out;
}

void SdlSound::play(const QString& wavePath, Mode mode) {
    if (!openDevice())
        return;
    const std::vector<std::uint8_t> pcm = loadConverted(wavePath);
    if (pcm.empty())
        return;
    SDL_ClearQueuedAudio(device_);
    if (SDL_QueueAudio(device_, pcm.data(), static_cast<Uint32>(pcm.size())) != 0)
        return;
    SDL_PauseAudioDevice(device_, 0);
    const int frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
    const double seconds = static_cast<double>(pcm.size()) / frameBytes / rate_;
    if (mode == Mode::Sync)
        waitUntilPlayed(seconds);
    closeWhenQuiet(mode == Mode::Sync ? 0 : seconds);
}

void SdlSound::closeWhenQuiet(double soundSeconds) {
    idleClose_.start(int((soundSeconds + kQuietSecondsBeforeClose) * 1000));
}

void SdlSound::closeDevice() {
    idleClose_.stop();
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    device_ = 0;
}

// Returns when the queue has drained and the sound's own length has passed,
// plus one device buffer for the last samples handed to the driver. A device
// that stops taking samples cannot hold the caller for long.
void SdlSound::waitUntilPlayed(double seconds) const {
    const Clock::time_point start = Clock::now();
    const Clock::duration buffer = secondsToDuration(static_cast<double>(bufferFrames_) / rate_);
    const Clock::time_point latest =
        start + secondsToDuration(seconds) + buffer + std::chrono::seconds(2);
    const auto step = std::chrono::milliseconds(5);
    while (SDL_GetQueuedAudioSize(device_) > 0 && Clock::now() < latest)
        std::this_thread::sleep_for(step);
    const Clock::time_point end =
        std::min(latest, std::max(Clock::now(), start + secondsToDuration(seconds)) + buffer);
    std::this_thread::sleep_until(end);
}

} // namespace tintwork
