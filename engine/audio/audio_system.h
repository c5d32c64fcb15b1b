#pragma once
// The audio model: the audio sources of the run, their voices in the backend, and the listener
// volume (the game's master volume, 0..1, applied on top of every source and kept across scene
// loads). Components reach it with runtime().model<AudioSystem>().

#include "engine/audio/audio_backend.h"
#include "engine/scene/runtime_internal.h"

#include <memory>
#include <vector>

namespace engine {

class AudioSource;

class AudioSystem : public RuntimeSystem {
public:
    AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    float listenerVolume() const { return listenerVolume_; }
    // Clamped to 0..1.
    void setListenerVolume(float volume);

    AudioBackend& backend() { return *backend_; }
    // Sound runs on real time, so that a paused game still plays its jingles and clicks.
    double now() const { return runtime_.clock().realTime(); }

    // Used by audio sources while they live.
    VoiceId acquireVoice(AudioSource& source);
    void releaseVoice(VoiceId voice);

    // Passes volume changes made to sources' fields during the frame on to the backend.
    void render() override;

private:
    Runtime& runtime_;
    std::unique_ptr<AudioBackend> backend_;
    // By voice number; null where the number is free.
    std::vector<AudioSource*> sources_;
    std::vector<VoiceId> free_;
    float listenerVolume_ = 1.0f;
};

} // namespace engine
