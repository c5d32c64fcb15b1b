/*
 * Finds the canvas that governs a scene object and works out how many screen pixels one of its
 * units covers. uiScaleOf climbs to the outermost canvas, then gives it the screen size from
 * UiModel. No scale is stored, so a changed size or mode counts from the next call.
 */
#include "engine/ui/canvas.h"

#include "engine/core/log.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_model.h"

#include <algorithm>

namespace engine {

bool Canvas::isRoot() const {
    for (const SceneObject* o = object().parent(); o != nullptr; o = o->parent()) {
        if (o->get<Canvas>() != nullptr) {
            return false;
        }
    }
    return true;
}

float Canvas::scaleFor(glm::vec2 screen) const {
    // These cases also keep the division below from meeting a zero reference side.
    if (mode == CanvasMode::World || scaleWith == CanvasScaling::None || screen.x <= 0.0f ||
        screen.y <= 0.0f || referenceSize.x <= 0.0f || referenceSize.y <= 0.0f) {
        return 1.0f;
    }
    // On a 2560 x 1080 screen with a 1280 x 720 reference the ratios are 2 and 1.5, so Fit gives
    // 1.5.
    const glm::vec2 ratio = screen / referenceSize;
    switch (scaleWith) {
    case CanvasScaling::Width:
        return ratio.x;
    case CanvasScaling::Height:
        return ratio.y;
    default:
        return std::min(ratio.x, ratio.y);
    }
}

void Canvas::onCreate() {
    if (mode == CanvasMode::Screen && scaleWith != CanvasScaling::None &&
        (referenceSize.x <= 0.0f || referenceSize.y <= 0.0f)) {
        log().error(runtime().describe(*this) +
                    ": field 'referenceSize' needs both sides above 0; the canvas does not scale");
    }
}

Canvas* rootCanvasOf(const SceneObject& object) {
    Canvas* found = nullptr;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (auto* c = o->get<Canvas>()) {
            // The climb goes on after a match, so the outermost canvas replaces any nested one.
            found = c;
        }
    }
    return found;
}

float uiScaleOf(const SceneObject& object) {
    const Canvas* canvas = rootCanvasOf(object);
    if (canvas == nullptr) {
        return 1.0f;
    }
    return canvas->scaleFor(object.runtime().model<UiModel>().screenArea().size());
}

void Canvas::describe(KindRegistry& registry) {
    registry.add<Canvas>("Canvas")
        .field("mode", &Canvas::mode, {"Screen", "World"})
        .field("camera", &Canvas::camera)
        .field("sortOrder", &Canvas::sortOrder)
        .field("scaleWith", &Canvas::scaleWith, {"Fit", "Width", "Height", "None"})
        .field("referenceSize", &Canvas::referenceSize);
}

} // namespace engine
