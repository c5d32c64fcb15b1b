/*
 * Moves a transform about its rest position while a run-wide flag asks for it. Setting the flag
 * only makes the request; onUpdate does the work and clears the flag at the end. onCreate must run
 * before onEnable, which goes through camTransform to take the rest position.
 */
#include "game/combat/CameraShake.h"

#include "engine/scene/globals.h"
#include "engine/scene/kinds.h"

namespace game {

namespace {
struct ShakeRequest {
    using type = bool;
};
} // namespace

bool& CameraShake::shaketrue(engine::Runtime& runtime) {
    return runtime.globals().get<ShakeRequest>();
}

void CameraShake::shakecamera() {
    shaketrue(runtime()) = true;
}

void CameraShake::onCreate() {
    if (!camTransform) {
        camTransform = object().ref();
    }
}

void CameraShake::onEnable() {
    originalPos = camTransform->transform().localPosition();
}

void CameraShake::onUpdate() {
    bool& requested = shaketrue(runtime());
    if (!requested) {
        return;
    }
    engine::Transform& shaken = camTransform->transform();
    // With 0.25 s left, a decreaseFactor of 1 and frames of 0.1 s, the time goes 0.15, 0.05,
    // -0.05: three shaken frames, and the fourth resets.
    if (shakeDuration > 0.0f) {
        // Each offset starts from the rest position, not from the last shaken one, so the shake
        // does not drift.
        shaken.setLocalPosition(originalPos + randomOffset());
        shakeDuration -= runtime().clock().deltaTime() * decreaseFactor;
        return;
    }
    shakeDuration = kShakeLength;
    shaken.setLocalPosition(originalPos);
    requested = false;
}

glm::vec3 CameraShake::randomOffset() {
    // Uniform inside the ball: points of the enclosing cube that fall outside it are drawn again.
    engine::Random& random = runtime().random();
    glm::vec3 p;
    // For example, (0.9, 0.9, 0.9) has a squared length of 2.43 and is redrawn; (0.5, 0.5, 0.5)
    // has 0.75 and, at a shakeAmount of 0.7, gives 0.35 on each axis.
    do {
        p = {random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)};
    } while (glm::dot(p, p) > 1.0f);
    return p * shakeAmount;
}

void CameraShake::describe(engine::KindRegistry& registry) {
    registry.add<CameraShake>("CameraShake")
        .field("camTransform", &CameraShake::camTransform)
        .field("shakeDuration", &CameraShake::shakeDuration)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("decreaseFactor", &CameraShake::decreaseFactor)
        .property("shaketrue",
                  [](const CameraShake& s) { return CameraShake::shaketrue(s.runtime()); })
        .property(
            "originalPos",
            [](const CameraShake& s) {
                return engine::Json::array({s.originalPos.x, s.originalPos.y, s.originalPos.z});
            })
        .op("shakecamera", &CameraShake::shakecamera);
}

} // namespace game
