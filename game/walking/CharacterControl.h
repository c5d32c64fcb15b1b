#pragma once
// A self-contained walker for keyboard and mouse. Every frame the platform's "Mouse Y" axis pitches
// its child "Camera" (within -70..70 degrees) and "Mouse X" turns the walker about its own up
// axis; then "Horizontal" and "Vertical" walk it at `speed` (1.6 times while the left Shift key is
// held) through the character controller on its object, with gravity. At start it locks the
// platform's cursor.
//
// The pitch `xRotation` is kept within the limits too, so that looking back the other way moves
// the camera at once however far the mouse went past a limit.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class CharacterController;
}

namespace game {

class CharacterControl : public engine::Component {
public:
    static constexpr float kPitchLimit = 70.0f;
    static constexpr float kRunFactor = 1.6f;

    float speed = 10.0f;
    float sensitivity = 100.0f;
    float xRotation = 0.0f;
    engine::Ref<engine::SceneObject> cam;
    engine::Ref<engine::CharacterController> charController;

    void CameraMovement();

    void onStart() override;
    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
