#pragma once
// The camera shake that explosions request. A request is one flag for the whole run
// (CameraShake::shaketrue); while it is set, the shake moves `camTransform` to random points
// within `shakeAmount` of its rest position until `shakeDuration` has run down, then puts it back,
// clears the request and arms the next shake for 0.25 s. The first shake lasts the scene's
// `shakeDuration`, so with the default 0 the first request only resets the camera. Requests that
// come during a shake neither extend nor restart it; one made while no shake is active waits.

#include "engine/scene/component.h"
#include "engine/scene/runtime.h"

#include <glm/glm.hpp>

namespace game {

class CameraShake : public engine::Component {
public:
    // How long each shake after the first lasts, at a decreaseFactor of 1.
    static constexpr float kShakeLength = 0.25f;

    // The transform shaken (its local position); its own object's when empty.
    engine::Ref<engine::SceneObject> camTransform;
    // Seconds left of the current shake.
    float shakeDuration = 0.0f;
    // Radius of the random offset, in the transform's local units.
    float shakeAmount = 0.7f;
    // How fast shakeDuration runs down, per second of game time.
    float decreaseFactor = 1.0f;
    // The rest position, taken each time the component is enabled.
    glm::vec3 originalPos{0.0f};

    // The run's shake request: explosions set it, the end of a shake clears it.
    static bool& shaketrue(engine::Runtime& runtime);
    // Requests a shake, for scene events.
    void shakecamera();

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    glm::vec3 randomOffset();
};

} // namespace game
