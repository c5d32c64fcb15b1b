#pragma once
// An asset that places copies of its objects: the object templates that engine/data reads. The
// runtime's instantiate places one without knowing how its objects are described.

#include "engine/scene/field_types.h"

namespace engine {

class Runtime;
class Scene;
class SceneObject;

class TemplateAsset : public Asset {
public:
    // Builds a copy into `scene` (its root under `parent` when given) with every field bound and
    // its root held inactive, so that nothing of it runs before it is placed; returns the root.
    virtual SceneObject& buildHeld(Runtime& runtime, Scene& scene, SceneObject* parent) const = 0;
    // Whether the copy's root is active once placed.
    virtual bool rootActive() const = 0;
};

} // namespace engine
