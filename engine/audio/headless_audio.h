#pragma once
// The headless audio backend: no sound card, only the state a test asserts on. For each voice it
// keeps which clip plays, at what volume, looping or not and since when; for the listener, its
// volume; and a record of every clip started (the latest kRecordLimit), one-shots included.
// Times are real seconds of the runtime's clock, as the audio model counts them.

#include "engine/audio/audio_backend.h"

#include <cstddef>
#include <vector>

namespace engine {

class AudioClip;
class Clock;
class Runtime;

class HeadlessAudio : public AudioBackend {
public:
    static constexpr size_t kRecordLimit = 1024;

    struct OneShot {
        const AudioClip* clip;
        float volumeScale;
        double startedAt;
    };
    struct Voice {
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        bool loop = false;
        double startedAt = 0.0;
        // One-shots started since the voice's last stop, the finished ones dropped as new ones
        // come.
        std::vector<OneShot> oneShots;
    };
    // A clip started on a voice.
    struct Play {
        VoiceId voice;
        const AudioClip* clip;
        // The voice's volume, or a one-shot's scale of it.
        float volume;
        bool oneShot;
        double startedAt;
    };

    // The record's room is taken at once, so a long run never grows it.
    explicit HeadlessAudio(const Clock& clock) : clock_(clock) { record_.reserve(kRecordLimit); }

    // The voice as the model last set it; null for a number never used or released.
    const Voice* voice(VoiceId id) const;
    // Whether the voice's own clip still sounds (a clip that does not loop ends after its length).
    bool playing(VoiceId id) const;
    // What the listener hears of the voice's own clip: its volume times the listener volume.
    float heardVolume(VoiceId id) const;
    float listenerVolume() const { return listenerVolume_; }
    const std::vector<Play>& record() const { return record_; }

    void play(VoiceId voice, const AudioClip& clip, float volume, bool loop) override;
    void playOneShot(VoiceId voice, const AudioClip& clip, float volumeScale) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    void setListenerVolume(float volume) override { listenerVolume_ = volume; }
    void release(VoiceId voice) override;

private:
    Voice& slot(VoiceId id);
    void note(const Play& play);

    const Clock& clock_;
    std::vector<Voice> voices_;
    std::vector<bool> live_;
    std::vector<Play> record_;
    float listenerVolume_ = 1.0f;
};

// The headless backend of a runtime whose audio model runs on one (tests); throws otherwise.
HeadlessAudio& headlessAudio(Runtime& runtime);

} // namespace engine
