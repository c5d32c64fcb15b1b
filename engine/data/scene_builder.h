#pragma once
// Builds the objects of a checked description into a scene: objects and components first (in
// slices, for background loads), then every field bound once all objects exist. Nothing is
// activated here: a loaded scene activates when it replaces the active one, a template copy's
// root is held inactive until the runtime places it.

#include "engine/data/scene_desc.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Runtime;
class Scene;
class SceneObject;

class SceneBuilder {
public:
    // `registerIds`: whether the objects' ids become the scene's (not for template copies,
    // which may be made many times).
    SceneBuilder(Runtime& runtime, Scene& scene, const SceneDesc& desc, bool registerIds);

    // Builds up to `maxObjects` more objects; the last slice also binds the fields.
    void buildSlice(size_t maxObjects);
    // Builds everything left; new roots go under `parent` when it is given.
    void buildAll(SceneObject* parent);
    bool finished() const { return bound_; }
    // Share of the work done, 0..1, reaching 1 with the last slice.
    float progress() const;
    const std::vector<SceneObject*>& roots() const { return roots_; }

private:
    struct Pending {
        const ObjectDesc* desc;
        int parent;
    };
    void flatten(const ObjectDesc& o, int parent);
    void buildOne(size_t index, SceneObject* rootParent);
    void bindAll();

    Runtime& runtime_;
    Scene& scene_;
    bool registerIds_;
    std::vector<Pending> pending_;
    std::vector<SceneObject*> built_;
    std::vector<SceneObject*> roots_;
    std::unordered_map<std::string, SceneObject*> ids_;
    size_t next_ = 0;
    bool bound_ = false;
    bool holdRoots_ = false;
};

} // namespace engine
