#pragma once
// Which layers' colliders and trigger volumes leave each other alone, for a scene. While the
// component is enabled on an active object, a trigger volume on one layer of a pair neither
// hears of nor reports colliders on the other (nor on its own, for a pair of one layer); ray
// casts go by their own layer masks and are not affected. So the detection volumes of a crowd
// of cars, which only watch for the convoy, need not be paired with each other every step.

#include "engine/scene/component.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class PhysicsLayers : public Component {
public:
    // Each [layerA, layerB], with whole layers 0..31.
    std::vector<glm::vec2> ignoredPairs;

    void onEnable() override;
    void onDisable() override;

    static void describe(KindRegistry& registry);

private:
    // The pairs applied at enabling, so disabling undoes exactly those.
    std::vector<glm::ivec2> applied_;
};

} // namespace engine
