#include "engine/ui/canvas.h"

#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace engine {

bool Canvas::isRoot() const {
    for (const SceneObject* o = object().parent(); o != nullptr; o = o->parent()) {
        if (o->get<Canvas>() != nullptr) {
            return false;
        }
    }
    return true;
}

Canvas* rootCanvasOf(const SceneObject& object) {
    Canvas* found = nullptr;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (auto* c = o->get<Canvas>()) {
            found = c;
        }
    }
    return found;
}

void Canvas::describe(KindRegistry& registry) {
    registry.add<Canvas>("Canvas")
        .field("mode", &Canvas::mode, {"Screen", "World"})
        .field("camera", &Canvas::camera)
        .field("sortOrder", &Canvas::sortOrder);
}

} // namespace engine
