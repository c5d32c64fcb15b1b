#pragma once
// A road ribbon: fills the mesh renderer on its object with a flat strip `width` wide that
// follows a path container's spline, raised `height` above it, one cross-section every `spacing`
// units of the path's length, texture coordinates running along the road (v in units of the
// width, so a striped material repeats square). Built when the component starts, in the
// object's local space; call rebuild() after moving the path.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

class KindRegistry;
class Mesh;
class PathContainer;
class Spline;

class RoadRibbon : public Component {
public:
    Ref<PathContainer> path;
    float width = 8.0f;
    float height = 0.05f;
    float spacing = 2.0f;

    static void describe(KindRegistry& registry);

    void rebuild();
    void onStart() override { rebuild(); }
};

// The strip along `spline`, in world space; exposed for tests.
void buildRibbon(const Spline& spline, float width, float height, float spacing, Mesh& mesh);

} // namespace engine
