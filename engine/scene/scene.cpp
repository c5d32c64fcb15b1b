#include "engine/scene/scene.h"

#include <algorithm>

namespace engine {

void Scene::removeRoot(SceneObject& object) {
    const auto first = roots_.begin() + static_cast<std::ptrdiff_t>(firstRoot_);
    if (first != roots_.end() && *first == &object) {
        ++firstRoot_;
        // Dropped once it is half the list, so each root is moved at most once on average.
        if (firstRoot_ * 2 >= roots_.size()) {
            roots_.erase(roots_.begin(), roots_.begin() + static_cast<std::ptrdiff_t>(firstRoot_));
            firstRoot_ = 0;
        }
        return;
    }
    roots_.erase(std::remove(first, roots_.end(), &object), roots_.end());
}

SceneObject* Scene::findById(std::string_view id) const {
    // The map's default hash takes no string_view, hence the copy.
    auto it = ids_.find(std::string(id));
    return it != ids_.end() ? it->second : nullptr;
}

} // namespace engine
