#pragma once
// The SDL audio backend: the clips' sound files, decoded on a clip's first play to 44.1 kHz mono,
// mixed by the audio mixer on SDL's audio thread. A file that does not decode is one line in the
// log and silence. With no sound device (no ALSA card, PulseAudio or PipeWire server)
// it opens SDL's silent "dummy" driver and the game runs without sound, which the log says once.

#include "engine/audio/audio_backend.h"
#include "engine/platform/desktop/audio_mixer.h"

#include <SDL.h>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Log;

class SdlAudio final : public AudioBackend {
public:
    static constexpr int kSampleRate = 44100;

    explicit SdlAudio(Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool silent() const { return silent_; }

    void play(VoiceId voice, const AudioClip& clip, float volume, bool loop) override;
    void playOneShot(VoiceId voice, const AudioClip& clip, float volumeScale) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    void setListenerVolume(float volume) override;
    void release(VoiceId voice) override;

private:
    static void callback(void* self, Uint8* stream, int bytes);
    bool open(const char* driver);
    const std::vector<float>* samplesFor(const AudioClip& clip);

    Log& log_;
    SDL_AudioDeviceID device_ = 0;
    bool silent_ = false;
    AudioMixer mixer_;
    // Each clip's samples, decoded on its first play; empty for a silent clip.
    std::unordered_map<const AudioClip*, std::vector<float>> sounds_;
};

} // namespace engine
