#pragma once
// The UI's part of engine/setup: its model with a backend.

#include <memory>

namespace engine {

class Runtime;
class UiBackend;
struct HeadlessOptions;

// The UI model on `backend`, and "@sprite/Name" giving a sprite for any plain name.
void installUi(Runtime& runtime, std::unique_ptr<UiBackend> backend);
// Also makes "@sprite/Name" give a sprite for any plain name.
void installHeadlessUi(Runtime& runtime, const HeadlessOptions& options);

} // namespace engine
