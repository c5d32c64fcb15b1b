/*
 * Keeps the enabled skies of a runtime in one list among its globals, in the order they were
 * enabled. Enabling appends and disabling removes, so a sky switched off and on again goes to the
 * back.
 */
#include "engine/render/sky.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace engine {

namespace {

struct SceneSkies {
    using type = std::vector<Sky*>;
};

} // namespace

void Sky::describe(KindRegistry& registry) {
    registry.add<Sky>("Sky")
        .field("mode", &Sky::mode, {"Day", "Night"})
        .field("fogStart", &Sky::fogStart)
        .field("fogEnd", &Sky::fogEnd)
        .field("fogColour", &Sky::fogColour);
}

SkyColours Sky::coloursOf(SkyMode mode) {
    if (mode == SkyMode::Night) {
        return {{0.01f, 0.02f, 0.06f, 1.0f},
                {0.07f, 0.09f, 0.16f, 1.0f},
                {0.03f, 0.03f, 0.05f, 1.0f},
                {0.16f, 0.18f, 0.26f, 1.0f}};
    }
    return {{0.24f, 0.47f, 0.85f, 1.0f},
            {0.72f, 0.83f, 0.94f, 1.0f},
            {0.42f, 0.40f, 0.36f, 1.0f},
            {0.42f, 0.44f, 0.48f, 1.0f}};
}

void Sky::onEnable() {
    runtime().globals().get<SceneSkies>().push_back(this);
}

// The list holds bare pointers, so a sky must be taken out before it is destroyed.
void Sky::onDisable() {
    std::erase(runtime().globals().get<SceneSkies>(), this);
}

// When the front sky is disabled, the next oldest takes over.
const Sky* sceneSky(Runtime& runtime) {
    const auto& skies = runtime.globals().get<SceneSkies>();
    return skies.empty() ? nullptr : skies.front();
}

} // namespace engine
