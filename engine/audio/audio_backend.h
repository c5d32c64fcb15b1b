#pragma once
// What plays the sound: the audio model tells its backend what each source's voice does, and the
// backend makes it heard (desktop: the clips' sound files mixed by SDL audio) or keeps it for tests
// (headless). Volumes arrive clamped to 0..1; the backend applies the listener volume on top of
// every voice, one-shots included. Clips play in real time: pausing the game (time scale 0) does
// not pause sound.

#include <cstdint>

namespace engine {

class AudioClip;

// One voice per audio source, numbered by the audio model; a number is reused after release.
using VoiceId = uint32_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The voice's own clip, from its beginning, replacing what the voice played before; one-shots
    // under way go on. A clip that does not loop ends after its length.
    virtual void play(VoiceId voice, const AudioClip& clip, float volume, bool loop) = 0;
    // Another clip over the voice's own, at `volumeScale` times the voice's volume.
    virtual void playOneShot(VoiceId voice, const AudioClip& clip, float volumeScale) = 0;
    // Silences the voice: its own clip and its one-shots.
    virtual void stop(VoiceId voice) = 0;
    // The voice's volume changed; it applies at once to what the voice plays.
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual void setListenerVolume(float volume) = 0;
    // The voice's source is gone; the number may come back for another source.
    virtual void release(VoiceId voice) = 0;
};

} // namespace engine
