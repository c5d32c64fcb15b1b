/*
 * Computes where a UI object lies by climbing to its root canvas and placing each rectangle in its
 * parent's on the way back down. The root sets the starting area and the scale, and the scale
 * passes down unchanged. Nothing is cached, so each call reflects the current anchors, sizes and
 * screen.
 */
#include "engine/ui/ui_rect.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_model.h"

namespace engine {

namespace {

// A root world canvas is sized by its own rectangle, around its object's origin.
ScreenRect worldCanvasArea(const SceneObject& object) {
    const UiRect* own = object.get<UiRect>();
    if (own == nullptr) {
        return {};
    }
    // A 4 x 2 canvas with its pivot at 0.5, 0.5 gives {-2, -1, 4, 2}, putting the pivot on the
    // origin.
    return {-own->size.x * own->pivot.x, -own->size.y * own->pivot.y, own->size.x, own->size.y};
}

struct Placed {
    ScreenRect area;
    // Units of the area per canvas unit.
    float scale = 1.0f;
};

Placed placedAreaOf(const SceneObject& object) {
    const ScreenRect screen = object.runtime().model<UiModel>().screenArea();
    if (const auto* canvas = object.get<Canvas>(); canvas != nullptr && canvas->isRoot()) {
        if (canvas->mode == CanvasMode::World) {
            return {worldCanvasArea(object), 1.0f};
        }
        // The canvas object's own UiRect is not consulted here; the screen's size stands in its
        // place.
        return {screen, canvas->scaleFor(screen.size())};
    }
    // Without a parent or a root canvas, the object is placed in the whole screen at scale 1.
    const Placed parent =
        object.parent() != nullptr ? placedAreaOf(*object.parent()) : Placed{screen, 1.0f};
    const UiRect* own = object.get<UiRect>();
    return own != nullptr ? Placed{own->placeIn(parent.area, parent.scale), parent.scale} : parent;
}

} // namespace

ScreenRect UiRect::placeIn(const ScreenRect& parent, float scale) const {
    const glm::vec2 low = parent.min() + parent.size() * minAnchor;
    const glm::vec2 high = parent.min() + parent.size() * maxAnchor;
    const glm::vec2 extent = high - low + size * scale;
    // In an 800 x 600 parent at scale 2, with anchors and pivot at 0.5, size 100 x 40 and position
    // 10, 0: the extent is 200 x 80, the pivot point 420, 300 and the corner 320, 260.
    const glm::vec2 pivotPoint = low + (high - low) * pivot + position * scale;
    const glm::vec2 corner = pivotPoint - extent * pivot;
    return {corner.x, corner.y, extent.x, extent.y};
}

ScreenRect UiRect::rect() const {
    return uiAreaOf(object());
}

ScreenRect uiAreaOf(const SceneObject& object) {
    return placedAreaOf(object).area;
}

void UiRect::describe(KindRegistry& registry) {
    registry.add<UiRect>("UiRect")
        .field("minAnchor", &UiRect::minAnchor)
        .field("maxAnchor", &UiRect::maxAnchor)
        .field("pivot", &UiRect::pivot)
        .field("position", &UiRect::position)
        .field("size", &UiRect::size);
}

} // namespace engine
