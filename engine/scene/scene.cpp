/*
 * Looks up a scene's object by id; null when absent.
 */
#include "engine/scene/scene.h"

namespace engine {

SceneObject* Scene::findById(std::string_view id) const {
    // The map's default hash takes no string_view, hence the copy.
    auto it = ids_.find(std::string(id));
    return it != ids_.end() ? it->second : nullptr;
}

} // namespace engine
