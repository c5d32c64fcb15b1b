#pragma once
// The UI's part of engine/setup: its kinds, and its model with the headless backend.

namespace engine {

class KindRegistry;
class Runtime;
struct HeadlessOptions;

void registerUiKinds(KindRegistry& registry);
// Also makes "@sprite/Name" give a sprite for any plain name.
void installHeadlessUi(Runtime& runtime, const HeadlessOptions& options);

} // namespace engine
