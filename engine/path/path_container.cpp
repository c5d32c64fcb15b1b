/*
 * Gathers waypoints in world space and caches the spline through them until a rebuild is asked
 * for.
 */
#include "engine/path/path_container.h"

#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace engine {

std::vector<glm::vec3> PathContainer::worldWaypoints() const {
    std::vector<glm::vec3> out;
    // Listed points win outright: children are looked at only when the list is empty.
    if (!points.empty()) {
        out.reserve(points.size());
        for (const glm::vec3& p : points) {
            out.push_back(transform().transformPoint(p));
        }
        return out;
    }
    for (SceneObject* child : object().children()) {
        out.push_back(child->transform().position());
    }
    return out;
}

const Spline& PathContainer::build() const {
    spline_ = Spline(worldWaypoints(), closed);
    built_ = true;
    // This refers to the cached member, so a reference kept by a caller sees the next build's
    // curve.
    return spline_;
}

void PathContainer::describe(KindRegistry& registry) {
    registry.add<PathContainer>("PathContainer")
        .field("points", &PathContainer::points)
        .field("closed", &PathContainer::closed)
        .op("rebuild", &PathContainer::rebuild)
        .property("length", [](const PathContainer& p) { return p.length(); });
}

} // namespace engine
