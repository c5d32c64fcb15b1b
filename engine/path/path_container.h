#pragma once
// A path container: ordered waypoints, either listed on the container (local to its object) or
// taken from its child objects in child order, with a smooth spline through them in world space.

#include "engine/path/spline.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class PathContainer : public Component {
public:
    // Waypoints local to this object; when empty, the children's positions are the waypoints.
    std::vector<glm::vec3> points;
    bool closed = false;

    // The spline in world space, built on first use; rebuild() after moving waypoints.
    const Spline& spline() const { return built_ ? spline_ : build(); }
    void rebuild() { built_ = false; }
    float length() const { return spline().length(); }
    // Starts loading what spline() reads, for a mover placed every step.
    void prefetchSpline() const {
        __builtin_prefetch(&spline_);
        __builtin_prefetch(&built_);
    }
    std::vector<glm::vec3> worldWaypoints() const;

    void onCreate() override { rebuild(); }

    static void describe(KindRegistry& registry);

private:
    const Spline& build() const;
    mutable Spline spline_;
    mutable bool built_ = false;
};

} // namespace engine
