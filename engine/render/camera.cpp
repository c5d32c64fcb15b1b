/*
 * Gives a camera its matrices, checks its settings, and enters it in the render model while it is
 * enabled. The view matrix comes from the object's transform and the projection from the camera's
 * fields, both worked out anew at each call.
 */
#include "engine/render/camera.h"

#include "engine/render/render_model.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// The words for clear stand in the order of the Clear enumerators.
void Camera::describe(KindRegistry& registry) {
    registry.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("clear", &Camera::clear, {"colour", "depth", "nothing"})
        .field("clearColour", &Camera::clearColour)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask);
}

// Built from position and rotation alone, so the object's scale doesn't stretch the view.
glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const glm::mat4 placed =
        glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(placed);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // Left-handed: the camera's space has +Z forward, like the world.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

// Returns the first problem found. The tests are negated comparisons so that a NaN, which fails
// every comparison, is reported too.
const char* Camera::settingsProblem() const {
    if (!(fieldOfView > 0.0f && fieldOfView < 180.0f)) {
        return "fieldOfView: expected more than 0 and less than 180 degrees";
    }
    if (!(nearClip > 0.0f)) {
        return "nearClip: expected a distance above 0";
    }
    if (!(farClip > nearClip)) {
        return "farClip: expected a distance beyond nearClip";
    }
    return nullptr;
}

// With no render model in the runtime, enabling and disabling register nothing.
void Camera::onEnable() {
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->add(*this);
    }
}

void Camera::onDisable() {
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->remove(*this);
    }
}

} // namespace engine
