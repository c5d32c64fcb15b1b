#pragma once
// Raises scene events for what happens to its object: `enable` when the object comes on,
// `disable` when it goes off, and `trigger` when a collider whose object is tagged exactly
// `trigerTag` enters the object's trigger volume. An object that goes with its scene (the scene
// is replaced or torn down) raises no `disable`: the targets of the event are going too.

#include "engine/scene/component.h"
#include "engine/scene/field_types.h"

#include <string>

namespace engine {
class KindRegistry;
}

namespace game {

class CollosionEvents : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    engine::SceneEvent trigger;
    engine::SceneEvent enable;
    engine::SceneEvent disable;
    std::string trigerTag;

    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider& other) override;
};

} // namespace game
