#include "game/combat/Shootable.h"

#include "engine/scene/runtime.h"

#include <algorithm>

namespace game {

namespace {

struct GunTargets {
    using type = GunTargetList;
};

GunTargetList& listOf(engine::Runtime& runtime) {
    return runtime.globals().get<GunTargets>();
}

} // namespace

const GunTargetList& gunTargets(engine::Runtime& runtime) {
    return listOf(runtime);
}

void ShootableComponent::onCreate() {
    GunTargetList& list = listOf(runtime());
    list.targets.push_back(this);
    ++list.version;
}

void ShootableComponent::onDestroy() {
    GunTargetList& list = listOf(runtime());
    // The erase keeps the creation order; targets go rarely (mostly with their scene), so its
    // cost does not matter.
    if (const auto it = std::find(list.targets.begin(), list.targets.end(), this);
        it != list.targets.end()) {
        list.targets.erase(it);
        ++list.version;
    }
}

} // namespace game
