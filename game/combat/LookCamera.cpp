/*
 * Steers the object by mouse: onUpdate polls the input, and look turns mouse movement into local
 * Euler angles. Yaw is read back from the transform, while pitch lives in rotY between frames.
 */
#include "game/combat/LookCamera.h"

#include "engine/input/input_model.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace game {

void LookCamera::onStart() {
    if (auto* body = object().get<engine::RigidBody>()) {
        body->freezeRotation = true;
    }
}

void LookCamera::onUpdate() {
    engine::InputModel& input = runtime().model<engine::InputModel>();
    if (input.mouseHeld(engine::MouseButton::Right)) {
        look(input.axis("Mouse X"), input.axis("Mouse Y"));
    }
    if (input.keyHeld(engine::Key::U)) {
        transform().setLocalPosition({0.0f, 3500.0f, 0.0f});
    }
}

void LookCamera::look(float mouseX, float mouseY) {
    const float yaw = transform().localEulerAngles().y + mouseX * mouseSensitivityX;
    // The running pitch is clamped, not the step: at rotY 88, a mouse Y of 1 with sensitivity 5
    // gives 93, held at 89.5 and written below as -89.5.
    rotY = std::clamp(rotY + mouseY * mouseSensitivityY, -kPitchLimit, kPitchLimit);
    transform().setLocalEulerAngles({-rotY, yaw, 0.0f});
}

void LookCamera::describe(engine::KindRegistry& registry) {
    registry.add<LookCamera>("LookCamera")
        .field("speedNormal", &LookCamera::speedNormal)
        .field("speedFast", &LookCamera::speedFast)
        .field("mouseSensitivityX", &LookCamera::mouseSensitivityX)
        .field("mouseSensitivityY", &LookCamera::mouseSensitivityY)
        .property("rotY", [](const LookCamera& l) { return l.rotY; });
}

} // namespace game
