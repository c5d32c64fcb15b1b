#pragma once
// A spinning prop: turns its object by `speed` degrees a frame about its own Y axis. The step is
// per frame, not per second.

#include "engine/scene/component.h"
#include "game/combat/Spin.h"

namespace game {

class Rotation : public engine::Component {
public:
    // Degrees a frame.
    float speed = 0.0f;

    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    // The turn for `spinSpeed_`, worked out again when `speed` changes.
    Spin spin_{glm::vec3(0.0f, 1.0f, 0.0f), 0.0f};
    float spinSpeed_ = 0.0f;
};

} // namespace game
