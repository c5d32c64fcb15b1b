#pragma once
// Small vector helpers for hot paths.

#include <cmath>
#include <glm/glm.hpp>

namespace engine {

// |v| per component without a branch: glm::abs compares and branches on each component's sign,
// and the axes of a turning object make those branches unpredictable.
inline glm::vec3 absComponents(const glm::vec3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

} // namespace engine
