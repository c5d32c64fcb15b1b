/*
 * Walks and turns a character controller from polled input. The update looks first and walks
 * second, so the directions taken from the transform already include this frame's turn. Yaw goes
 * on the walker and pitch on the child camera, so looking up or down does not tilt the walking
 * direction. The update needs both cam and charController, set by the scene or by the lookup at
 * start.
 */
#include "game/walking/CharacterControl.h"

#include "engine/input/input_model.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

#include <algorithm>

namespace game {

void CharacterControl::onStart() {
    runtime().model<engine::InputModel>().setCursorLocked(true);
    if (auto* controller = object().get<engine::CharacterController>()) {
        charController = engine::refTo(*controller);
    }
    // The first child with this name replaces a cam set in the scene; with no match the scene's
    // value stays.
    for (engine::SceneObject* child : object().children()) {
        if (child->name() == "Camera") {
            cam = child->ref();
            break;
        }
    }
}

void CharacterControl::onUpdate() {
    CameraMovement();
    engine::InputModel& input = runtime().model<engine::InputModel>();
    glm::vec3 direction = transform().right() * input.axis("Horizontal") +
                          transform().forward() * input.axis("Vertical");
    // Both axes at full give a length of about 1.41, which would make diagonal walking faster.
    // Shorter vectors are left alone, so a partly pushed axis still walks slowly.
    if (glm::length(direction) > 1.0f) {
        direction = glm::normalize(direction);
    }
    const float pace = input.keyHeld(engine::Key::LeftShift) ? speed * kRunFactor : speed;
    charController->simpleMove(direction * pace);
}

void CharacterControl::CameraMovement() {
    engine::InputModel& input = runtime().model<engine::InputModel>();
    const float dt = runtime().clock().deltaTime();
    // A positive axis lowers the angle: from 10, an axis of 0.5 with sensitivity 100 and a dt of
    // 0.02 gives 9.
    xRotation =
        std::clamp(xRotation - input.axis("Mouse Y") * sensitivity * dt, -kPitchLimit, kPitchLimit);
    cam->transform().setLocalEulerAngles({xRotation, 0.0f, 0.0f});
    transform().rotate(glm::vec3(0.0f, 1.0f, 0.0f), input.axis("Mouse X") * sensitivity * dt);
}

void CharacterControl::describe(engine::KindRegistry& registry) {
    registry.add<CharacterControl>("CharacterControl")
        .field("speed", &CharacterControl::speed)
        .field("sensitivity", &CharacterControl::sensitivity)
        .field("cam", &CharacterControl::cam)
        .field("charController", &CharacterControl::charController)
        .property("xRotation", [](const CharacterControl& c) { return c.xRotation; })
        .op("CameraMovement", &CharacterControl::CameraMovement);
}

} // namespace game
