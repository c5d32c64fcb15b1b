/*
 * Registers the "clip" assets and adds the audio model, which takes ownership of the backend; the
 * headless variant runs its backend on the runtime's clock.
 */
#include "engine/audio/audio_setup.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio.h"

namespace engine {

void installAudio(Runtime& runtime, std::unique_ptr<AudioBackend> backend) {
    installClipProvider(runtime);
    runtime.addModel(std::make_unique<AudioSystem>(runtime, std::move(backend)));
}

void installHeadlessAudio(Runtime& runtime) {
    installAudio(runtime, std::make_unique<HeadlessAudio>(runtime.clock()));
}

} // namespace engine
