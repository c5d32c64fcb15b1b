/*
 * Describes the audio source to the kind registry, and gives a runtime its clip assets and its
 * audio model. installAudio passes ownership of the backend on to the AudioSystem. The headless
 * form builds its backend on the runtime's own clock, so that its start times and AudioSystem::now
 * agree.
 */
#include "engine/audio/audio_setup.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio.h"
#include "engine/scene/kinds.h"

namespace engine {

void registerAudioKinds(KindRegistry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnCreate", &AudioSource::playOnCreate)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("playOneShot", &AudioSource::playOneShot)
        .property("playing", [](const AudioSource& s) { return s.isPlaying(); })
        .property("playingClip", [](const AudioSource& s) {
            // While only a one-shot sounds there is no clip to name here, though "playing" is
            // true.
            const AudioClip* c = s.playingClip();
            return c != nullptr ? Json(c->name()) : Json();
        });
}

void installAudio(Runtime& runtime, std::unique_ptr<AudioBackend> backend) {
    installClipProvider(runtime);
    runtime.addModel(std::make_unique<AudioSystem>(runtime, std::move(backend)));
}

void installHeadlessAudio(Runtime& runtime) {
    installAudio(runtime, std::make_unique<HeadlessAudio>(runtime.clock()));
}

} // namespace engine
