#pragma once
// Where a world canvas (a health bar over a car) is drawn on the screen. It faces the camera at
// its object's place, so only that point is projected; one canvas unit is the object's scale in
// world units there, and becomes that many pixels at the canvas's distance.

#include <glm/glm.hpp>
#include <optional>
#include <span>

namespace engine {

class Camera;
class Canvas;

struct CanvasPlacement {
    // Where the canvas's origin falls, in pixels from the screen's bottom-left corner.
    glm::vec2 offset;
    // Pixels a canvas unit.
    float scale;
};

// The camera that shows a world canvas: the one its `camera` field names, or else, of `cameras`,
// the last drawn (highest depth, the later one of equal depths) that sees the canvas's layer,
// since its picture is the one on top. Null when none is on.
const Camera* cameraShowing(const Canvas& canvas, std::span<Camera* const> cameras);

// Nothing when the canvas's origin is nearer than the camera's near plane, or behind it.
std::optional<CanvasPlacement> placeWorldCanvas(const Canvas& canvas, const Camera& camera,
                                                glm::ivec2 screen);

} // namespace engine
