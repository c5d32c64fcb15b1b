/*
 * Turns a player and tilts a camera from the touch layer's two look axes. Creation locks the
 * cursor and zeroes the pitch; after that each physics step reads the axes, updates the limited
 * pitch and writes both transforms. The pitch is carried in xClamp between steps and is not read
 * back from the camera.
 */
#include "game/walking/PlayerCamera.h"

#include "engine/input/input_model.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

#include <algorithm>

namespace game {

void PlayerCamera::onCreate() {
    runtime().model<engine::InputModel>().touch().lockCursor(true);
    xClamp = 0.0f;
}

void PlayerCamera::onPhysicsStep() {
    RotateCamera();
}

void PlayerCamera::RotateCamera() {
    engine::TouchInput& touch = runtime().model<engine::InputModel>().touch();
    const float dt = runtime().clock().deltaTime();
    const float yaw = touch.axis(MouseXInput) * mouseSensitivity * dt;
    // An axis of 0.5 with sensitivity 100 and a dt of 0.02 adds 1. With limits of -60 and 60, 59.5
    // + 1 is held at 60 and the surplus is dropped.
    const float pitch = touch.axis(MouseYInput) * mouseSensitivity * dt;
    // Limits given the wrong way round hold the pitch at the highest rather than fail.
    xClamp = std::min(std::max(xClamp + pitch, FPS_MinMaxAngles.x), FPS_MinMaxAngles.y);
    const glm::vec3 angles = transform().eulerAngles();
    transform().setEulerAngles({-xClamp, angles.y, angles.z});
    Player->transform().rotate(glm::vec3(0.0f, 1.0f, 0.0f), yaw);
}

void PlayerCamera::describe(engine::KindRegistry& registry) {
    registry.add<PlayerCamera>("PlayerCamera")
        .field("Player", &PlayerCamera::Player)
        .field("MouseXInput", &PlayerCamera::MouseXInput)
        .field("MouseYInput", &PlayerCamera::MouseYInput)
        .field("mouseSensitivity", &PlayerCamera::mouseSensitivity)
        .field("FPS_CameraOffset", &PlayerCamera::FPS_CameraOffset)
        .field("FPS_MinMaxAngles", &PlayerCamera::FPS_MinMaxAngles)
        .property("xClamp", [](const PlayerCamera& c) { return c.xClamp; })
        .op("RotateCamera", &PlayerCamera::RotateCamera);
}

} // namespace game
