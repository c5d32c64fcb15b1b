#pragma once
// An audio source: plays its clip on its own voice, at its volume (0..1, with the listener volume
// on top), once or looping, and one-shot clips over it. Starting the clip again restarts it from
// its beginning. The clip and the loop flag are taken when play() starts; a volume change reaches
// what plays within the frame, one-shots too. A source that is deactivated, disabled or destroyed
// falls silent.

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

#include <limits>

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    AssetRef<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    // Starts the clip when the source is first created, at its start step, so that components
    // created beside it can still change the clip or the flag.
    bool playOnCreate = false;

    // Plays `clip` from its beginning; with no clip set, it stops. A source that is not active and
    // enabled stays as it is and logs one line (once, until it plays again).
    void play();
    // Ends the clip and every one-shot.
    void stop();
    // Plays `oneShot` over the current clip, at `volumeScale` (0..1) of the source's volume.
    void playOneShot(AssetRef<AudioClip> oneShot, float volumeScale = 1.0f);

    // True while the clip or a one-shot plays: a clip that does not loop stops once its length of
    // real time has passed.
    bool isPlaying() const;
    // The clip that play() started, while it plays; null otherwise.
    const AudioClip* playingClip() const;
    // When play() started the clip, in real seconds (AudioSystem::now).
    double startedAt() const { return startedAt_; }
    // The source's voice in the backend, while the source lives.
    VoiceId voice() const { return voice_; }

    void onStart() override;
    void onDisable() override;
    void onDestroy() override;

    // Called by the audio model once a frame: passes a change of `volume` on to the backend.
    void sendVolume(AudioBackend& backend);

    static void describe(KindRegistry& registry);

private:
    static constexpr VoiceId kNoVoice = std::numeric_limits<VoiceId>::max();
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    AudioSystem& audio() const;
    float clampedVolume() const;
    // Whether the source may sound now; takes its voice on first use.
    bool readyToPlay(const char* what);
    void traceSound(const AudioClip& sound, float at, bool oneShot);

    VoiceId voice_ = kNoVoice;
    const AudioClip* current_ = nullptr;
    double startedAt_ = 0.0;
    double endsAt_ = 0.0;
    double oneShotsEndAt_ = 0.0;
    float sentVolume_ = -1.0f;
    // A source that keeps being played while off logs the first time only.
    bool warnedOff_ = false;
};

} // namespace engine
