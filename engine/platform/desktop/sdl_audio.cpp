/*
 * Plays the game's sounds through SDL. The game's calls change the voices in mixer_, while SDL's
 * audio thread calls back for samples and has the same mixer produce them, so each of those calls
 * holds the device lock. Clips are decoded on first use and kept in sounds_. Without a working
 * device SDL's dummy driver is opened instead, so the rest runs the same way unheard.
 */
#include "engine/platform/desktop/sdl_audio.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_file.h"
#include "engine/core/log.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine {

namespace {

// Whether a sound server or card is there, so SDL is not sent through ALSA's long complaints
// on a machine without one.
bool soundDevicePresent() {
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    if (std::getenv("PULSE_SERVER") != nullptr || std::filesystem::exists("/dev/snd", ec)) {
        return true;
    }
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr) {
        return false;
    }
    const std::filesystem::path dir(runtimeDir);
    return std::filesystem::exists(dir / "pulse" / "native", ec) ||
           std::filesystem::exists(dir / "pipewire-0", ec);
}

// Keeps the callback from running while it is in scope. Device 0 means that none is open, so there
// is nothing to lock.
class AudioLock {
public:
    explicit AudioLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) {
            SDL_LockAudioDevice(device_);
        }
    }
    ~AudioLock() {
        if (device_ != 0) {
            SDL_UnlockAudioDevice(device_);
        }
    }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

} // namespace

SdlAudio::SdlAudio(Log& log) : log_(log) {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    // A driver named in the environment is tried without looking for a device; an empty value
    // counts as not set.
    const bool device = (chosen != nullptr && *chosen != '\0') || soundDevicePresent();
    if (device && open(nullptr)) {
        return;
    }
    silent_ = true;
    log_.info("no audio device; the game runs silent");
    open("dummy");
}

// Closing the device ends the callback, which uses mixer_, before the members are destroyed.
SdlAudio::~SdlAudio() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open(const char* driver) {
    // A second attempt, after a driver started but its device did not open, has to begin from a
    // stopped subsystem.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (driver != nullptr ? SDL_AudioInit(driver) != 0 : SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // The 0 at the end allows no changes to the format, so SDL converts for the hardware and the
    // mixer can count on mono floats at kSampleRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device_ == 0) {
        return false;
    }
    // SDL opens devices paused; the callback starts only now.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    // SDL counts in bytes, the mixer in samples: 4096 bytes are 1024 mono floats.
    audio->mixer_.mix(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
}

const std::vector<float>* SdlAudio::samplesFor(const AudioClip& clip) {
    auto it = sounds_.find(&clip);
    if (it != sounds_.end()) {
        return &it->second;
    }
    std::vector<float> samples;
    if (!clip.file().empty()) {
        std::string error;
        if (const auto sound = decodeSoundFile(clip.file(), error)) {
            samples = monoAt(*sound, kSampleRate);
        } else {
            log_.error(error + " (the clip " + clip.name() + " plays silence)");
        }
    }
    // A clip with no file, or one that fails to decode, is stored as an empty sound, so the
    // decoding and its error message are not repeated at each play.
    return &sounds_.emplace(&clip, std::move(samples)).first->second;
}

void SdlAudio::play(VoiceId voice, const AudioClip& clip, float volume, bool loop) {
    // Fetched before locking, so that decoding a file does not hold up the audio thread.
    const std::vector<float>* samples = samplesFor(clip);
    AudioLock lock(device_);
    mixer_.play(voice, samples, volume, loop);
}

void SdlAudio::playOneShot(VoiceId voice, const AudioClip& clip, float volumeScale) {
    const std::vector<float>* samples = samplesFor(clip);
    AudioLock lock(device_);
    mixer_.playOneShot(voice, samples, volumeScale);
}

void SdlAudio::stop(VoiceId voice) {
    AudioLock lock(device_);
    mixer_.stop(voice);
}

void SdlAudio::setVolume(VoiceId voice, float volume) {
    AudioLock lock(device_);
    mixer_.setVolume(voice, volume);
}

void SdlAudio::setListenerVolume(float volume) {
    AudioLock lock(device_);
    mixer_.setListenerVolume(volume);
}

void SdlAudio::release(VoiceId voice) {
    AudioLock lock(device_);
    mixer_.release(voice);
}

} // namespace engine
