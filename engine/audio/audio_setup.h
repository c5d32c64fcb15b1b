#pragma once
// The audio folder's part of engine/setup: its model with a backend.

#include <memory>

namespace engine {

class AudioBackend;
class Runtime;

// The audio model on `backend`, and the "clip" assets.
void installAudio(Runtime& runtime, std::unique_ptr<AudioBackend> backend);
void installHeadlessAudio(Runtime& runtime);

} // namespace engine
