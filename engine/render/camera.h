#pragma once
// A camera: draws the renderers, particle systems and trails of the layers it sees into the
// screen, in depth order with the other enabled cameras, and then runs the
// image passes of its object's components (see image_pass.h). It looks along its object's
// forward axis (+Z) with a vertical field of view.

#include "engine/core/types.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>

namespace engine {

class KindRegistry;

class Camera : public Component {
public:
    // What the camera's image holds before it draws: its clear colour, what an earlier camera
    // drew (with the depth cleared, for a camera drawn over it), or everything as it was.
    enum class Clear { Colour, Depth, Nothing };

    // Vertical, in degrees.
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Clear clear = Clear::Colour;
    Colour clearColour{0.19f, 0.30f, 0.47f, 1.0f};
    // Cameras draw from the lowest depth to the highest; equal depths in the order enabled.
    float depth = 0.0f;
    // A bit a layer; -1 sees every layer.
    int cullingMask = -1;

    static void describe(KindRegistry& registry);

    bool sees(int layer) const { return ((static_cast<unsigned>(cullingMask) >> layer) & 1U) != 0; }
    // World to the camera's space: +Z forward, +X right, +Y up.
    glm::mat4 viewMatrix() const;
    // The camera's space to clip space, for an image of width / height `aspect`.
    glm::mat4 projectionMatrix(float aspect) const;
    // Which setting keeps the camera from drawing (a field of view, near or far distance out of
    // range), or null.
    const char* settingsProblem() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderModel;
    // A bad setting is logged once, not every frame.
    bool problemReported_ = false;
};

} // namespace engine
