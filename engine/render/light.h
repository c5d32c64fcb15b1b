#pragma once
// A directional light: lights every lit material from the direction its object faces (+Z), with
// its colour times its intensity. Scenes without an enabled light are lit by a default sun from
// above and behind the camera's usual view. Backends read the enabled lights through
// sceneLights(runtime).

#include "engine/core/types.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {

class KindRegistry;

class Light : public Component {
public:
    Colour colour{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;

    static void describe(KindRegistry& registry);

    void onEnable() override;
    void onDisable() override;
};

// The enabled lights on active objects, in the order they were enabled.
const std::vector<Light*>& sceneLights(Runtime& runtime);

} // namespace engine
