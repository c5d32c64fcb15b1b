#pragma once
// Mixes the voices of the audio model into one mono stream: each voice's own clip (looping or
// once) at the voice's volume, its one-shots at their share of it, everything times the
// listener volume, held within -1..1. Sound data is shared and outlives the mixer's use of it.
// Not thread-safe: the SDL backend calls it under the audio device's lock.

#include "engine/audio/audio_backend.h"

#include <array>
#include <cstddef>
#include <vector>

namespace engine {

class AudioMixer {
public:
    static constexpr size_t kOneShotsPerVoice = 8;

    void play(VoiceId voice, const std::vector<float>* samples, float volume, bool loop);
    // A voice that has all its one-shots under way drops the oldest for the new one.
    void playOneShot(VoiceId voice, const std::vector<float>* samples, float volumeScale);
    void stop(VoiceId voice);
    void setVolume(VoiceId voice, float volume);
    void setListenerVolume(float volume) { listener_ = volume; }
    void release(VoiceId voice) { stop(voice); }

    // Adds nothing to, and overwrites, `out`.
    void mix(float* out, size_t frames);
    bool playing(VoiceId voice) const;

private:
    struct Cursor {
        const std::vector<float>* samples = nullptr;
        size_t position = 0;
        float scale = 1.0f;
        // For one-shots: when it started, to find the oldest.
        uint64_t serial = 0;
    };
    struct Voice {
        Cursor own;
        bool loop = false;
        float volume = 1.0f;
        std::array<Cursor, kOneShotsPerVoice> shots{};
    };

    Voice& voice(VoiceId id);

    std::vector<Voice> voices_;
    float listener_ = 1.0f;
    uint64_t serial_ = 0;
};

} // namespace engine
