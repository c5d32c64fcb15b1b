/*
 * Collects a container's waypoints in world space, builds its cached spline from them and
 * registers both path kinds with their fields and operations. The spline is a snapshot: a later
 * change to the points, to `closed` or to the object's transform shows only after rebuild() clears
 * built_ and the next spline() call builds again.
 */
#include "engine/path/path_container.h"

#include "engine/path/path_mover.h"
#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace engine {

std::vector<glm::vec3> PathContainer::worldWaypoints() const {
    std::vector<glm::vec3> out;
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

// Const because spline() calls it on a first read, hence the mutable members. It assigns over
// spline_, so references to the spline stay valid while addresses of its old samples do not.
const Spline& PathContainer::build() const {
    spline_ = Spline(worldWaypoints(), closed);
    built_ = true;
    return spline_;
}

void registerPathKinds(KindRegistry& registry) {
    registry.add<PathContainer>("PathContainer")
        .field("points", &PathContainer::points)
        .field("closed", &PathContainer::closed)
        .op("rebuild", &PathContainer::rebuild)
        .property("length", [](const PathContainer& p) { return p.length(); });
    registry.add<PathMover>("PathMover")
        .field("path", &PathMover::path)
        .field("speed", &PathMover::speed)
        .field("startOnStart", &PathMover::startOnStart)
        .field("loop", &PathMover::loop)
        .field("reachedEnd", &PathMover::reachedEnd)
        .op("setPath", &PathMover::setPath)
        .op("startMove", &PathMover::startMove)
        .op("resume", &PathMover::resume)
        .op("stop", &PathMover::stop)
        .op("changeSpeed", &PathMover::changeSpeed)
        .property("moving", [](const PathMover& m) { return m.moving(); })
        .property("distance", [](const PathMover& m) { return m.distance(); });
}

} // namespace engine
