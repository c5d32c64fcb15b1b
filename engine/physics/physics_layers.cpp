/*
 * Turns a component's list of layer pairs into ignore counts in the PhysicsWorld: enabling adds
 * one per valid entry, disabling takes those back, so a pair another enabled component also
 * applied stays ignored.
 */
#include "engine/physics/physics_layers.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <cmath>
#include <string>

namespace engine {

namespace {

bool isLayer(float value) {
    // NaN fails the range comparisons, and 2.5 fails because its floor is 2.
    return value >= 0.0f && value <= 31.0f && std::floor(value) == value;
}

} // namespace

void PhysicsLayers::onEnable() {
    PhysicsWorld& world = runtime().model<PhysicsWorld>();
    applied_.clear();
    for (size_t i = 0; i < ignoredPairs.size(); ++i) {
        const glm::vec2 pair = ignoredPairs[i];
        if (!isLayer(pair.x) || !isLayer(pair.y)) {
            log().error(runtime().describe(*this) + ": ignoredPairs: item " + std::to_string(i) +
                        ": expected two whole layers 0..31; the pair is left out");
            continue;
        }
        const glm::ivec2 layers(pair);
        world.ignoreLayerPair(layers.x, layers.y);
        applied_.push_back(layers);
    }
}

void PhysicsLayers::onDisable() {
    PhysicsWorld& world = runtime().model<PhysicsWorld>();
    // Duplicates stay in the list: [3, 5] and [5, 3] raise one shared count to 2, so it takes both
    // restores to reach 0.
    for (const glm::ivec2 layers : applied_) {
        world.restoreLayerPair(layers.x, layers.y);
    }
    applied_.clear();
}

void PhysicsLayers::describe(KindRegistry& registry) {
    registry.add<PhysicsLayers>("PhysicsLayers")
        .field("ignoredPairs", &PhysicsLayers::ignoredPairs);
}

} // namespace engine
