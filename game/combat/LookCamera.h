#pragma once
// A free-look camera for mouse and keyboard. While the right mouse button is held, "Mouse X"
// turns the object about its up axis and "Mouse Y" tilts it, the pitch `rotY` held within
// -89.5..89.5 degrees; holding U puts the object at (0, 3500, 0). With a rigid body on the object
// the body's rotation is frozen at start. The gun's camera carries one, with the gun below it, so
// the two turn together.

#include "engine/scene/component.h"

namespace game {

class LookCamera : public engine::Component {
public:
    static constexpr float kPitchLimit = 89.5f;

    // Kept for the scene; nothing reads them.
    float speedNormal = 10.0f;
    float speedFast = 50.0f;
    float mouseSensitivityX = 5.0f;
    float mouseSensitivityY = 5.0f;
    // The current pitch, in degrees.
    float rotY = 0.0f;

    void onStart() override;
    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    void look(float mouseX, float mouseY);
};

} // namespace game
