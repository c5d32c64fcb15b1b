/*
 * Picks the camera that shows a world canvas, then projects the canvas's origin through that
 * camera to a pixel offset and a scale.
 */
#include "engine/platform/desktop/world_canvas.h"

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

#include <algorithm>

namespace engine {

// A canvas that names its own camera never falls back to the others: if that one is missing or
// off, the result is null.
const Camera* cameraShowing(const Canvas& canvas, std::span<Camera* const> cameras) {
    if (canvas.camera) {
        const Camera* own = canvas.camera->get<Camera>();
        return own != nullptr && own->isActiveAndEnabled() ? own : nullptr;
    }
    const Camera* top = nullptr;
    for (const Camera* c : cameras) {
        if (c->isActiveAndEnabled() && c->sees(canvas.object().layer()) &&
            (top == nullptr || c->depth >= top->depth)) {
            top = c;
        }
    }
    return top;
}

std::optional<CanvasPlacement> placeWorldCanvas(const Canvas& canvas, const Camera& camera,
                                                glm::ivec2 screen) {
    // At least one pixel each way, so a screen of zero height doesn't divide by zero in the
    // aspect.
    const glm::vec2 size(std::max(screen.x, 1), std::max(screen.y, 1));
    const glm::mat4 projection = camera.projectionMatrix(size.x / size.y);
    const glm::mat4& toWorld = canvas.transform().localToWorld();
    const glm::vec4 clip = projection * camera.viewMatrix() * toWorld[3];
    // With this projection clip.w is the distance along the camera's forward axis, so it compares
    // directly with nearClip.
    if (clip.w < camera.nearClip) {
        return std::nullopt;
    }
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const float unitsScale = glm::length(glm::vec3(toWorld[0]));
    // projection[1][1] is 1 / tan(half the field of view). At 90 degrees it is 1, so a scale of
    // 0.01 at distance 5 on a screen 1000 high gives 0.01 * 0.5 * 1000 / 5 = 1 pixel a unit.
    return CanvasPlacement{(ndc + 1.0f) * 0.5f * size,
                           unitsScale * projection[1][1] * 0.5f * size.y / clip.w};
}

} // namespace engine
