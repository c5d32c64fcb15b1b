#pragma once
// The VIP's world-space canvas: every frame it turns so that its forward axis points at `player`.

#include "engine/scene/component.h"

namespace game {

class VipCanvas : public engine::Component {
public:
    engine::Ref<engine::SceneObject> player;

    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    bool warnedNoPlayer_ = false;
};

} // namespace game
