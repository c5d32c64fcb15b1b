/*
 * Keeps a list of the enabled lights in the runtime's globals, in the order they were enabled.
 */
#include "engine/render/light.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace engine {

namespace {

// Serves as the key of the list in the globals; type names what is stored.
struct SceneLights {
    using type = std::vector<Light*>;
};

} // namespace

void Light::describe(KindRegistry& registry) {
    registry.add<Light>("Light")
        .field("colour", &Light::colour)
        .field("intensity", &Light::intensity);
}

void Light::onEnable() {
    runtime().globals().get<SceneLights>().push_back(this);
}

void Light::onDisable() {
    std::erase(runtime().globals().get<SceneLights>(), this);
}

// This is the live list, not a copy: enabling or disabling a light while looping over it
// invalidates the loop's iterators.
const std::vector<Light*>& sceneLights(Runtime& runtime) {
    return runtime.globals().get<SceneLights>();
}

} // namespace engine
