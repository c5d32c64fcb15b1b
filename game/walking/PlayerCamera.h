#pragma once
// The first-person camera of the on-screen controls. Every physics step the "Mouse X" axis (the
// look pad, or the mouse) turns `Player` about its own up axis and "Mouse Y" pitches the camera,
// the pitch `xClamp` held within FPS_MinMaxAngles (x the lowest, y the highest); the camera's world
// x angle is -xClamp. Creating it locks the cursor through the touch-input layer.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <glm/glm.hpp>
#include <string>

namespace game {

class PlayerCamera : public engine::Component {
public:
    engine::Ref<engine::SceneObject> Player;
    std::string MouseXInput = "Mouse X";
    std::string MouseYInput = "Mouse Y";
    float mouseSensitivity = 0.0f;
    // Kept for the scene; nothing reads it.
    glm::vec3 FPS_CameraOffset{0.0f};
    glm::vec2 FPS_MinMaxAngles{0.0f};
    float xClamp = 0.0f;

    void RotateCamera();

    void onCreate() override;
    void onPhysicsStep() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
