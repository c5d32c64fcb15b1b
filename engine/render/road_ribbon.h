#pragma once
// A road ribbon: a flat strip of a given width laid along a path container's spline, filling the
// generated mesh of the mesh renderer on its own object (which gives it its material). It is built
// when it starts and built again, before the frame is drawn, whenever what it was built from
// changes: the spline (a path rebuilt after its waypoints moved), the path field, the width, the
// section spacing, the lift or the ribbon object's place. A steady road costs a comparison a frame.
//
// The strip stays level across: each cross-section is horizontal, at right angles to the path's
// direction, `lift` above the spline, so a road on a flat ground clears it. A `shoulder` wider
// than 0 adds a verge on each side, sloping from the road's edge down to `lift` below the spline,
// so that the verge's outer edge sinks into flat ground rather than floating over it.
//
// Texture coordinates run across from 0 at the left verge's outer edge to 1 at the right one's,
// the road itself from kRoadU0 to kRoadU1 (with no verges too), and one unit along per `width`:
// the layout of the desktop backend's "road" texture, gravel outside the road, an edge line just
// inside each edge and a dashed line down the middle, a dash every `width` along.
// Keep bends wider in radius than half the width, or the inner edge folds over itself.

#include "engine/path/path_container.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class KindRegistry;
class MeshRenderer;

class RoadRibbon : public Component {
public:
    static constexpr float kRoadU0 = 0.1f;
    static constexpr float kRoadU1 = 0.9f;

    static void describe(KindRegistry& registry);

    Ref<PathContainer> path;
    float width = 8.0f;
    // The greatest distance along the path between two cross-sections.
    float segmentLength = 2.0f;
    float lift = 0.02f;
    // The verge's width on each side, beyond `width`; 0 for none.
    float shoulder = 0.0f;

    // Builds the strip now from the path as it stands.
    void rebuild();
    // Cross-sections of the strip built last (0 when it is empty). The mesh holds each section's
    // left and right road edges in order, then, with verges, each section's outer left and right.
    int sections() const { return sections_; }

    void onStart() override;
    void onLateUpdate() override;

private:
    enum class Problem {
        None,
        NoRenderer,
        NoPath,
        TooFewWaypoints,
        BadWidth,
        BadSpacing,
        BadShoulder
    };

    bool upToDate(const MeshRenderer* renderer) const;
    Problem problem(const MeshRenderer* renderer) const;
    void build(MeshRenderer& renderer);
    void remember(const MeshRenderer* renderer);
    // One line a problem, when it first shows; a fixed problem may be reported again later.
    void report(Problem problem);

    // What the strip was built from, to notice a change.
    Ref<MeshRenderer> builtRenderer_;
    Ref<PathContainer> builtPath_;
    std::vector<glm::vec3> builtPoints_;
    bool builtClosed_ = false;
    float builtWidth_ = 0.0f;
    float builtSegmentLength_ = 0.0f;
    float builtLift_ = 0.0f;
    float builtShoulder_ = 0.0f;
    glm::mat4 builtPlace_{0.0f};
    bool built_ = false;
    int sections_ = 0;
    Problem reported_ = Problem::None;

    // Kept between builds, so a rebuild of the same size allocates nothing.
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec2> uvs_;
    std::vector<uint32_t> triangles_;
    std::vector<glm::vec3> verges_;
};

} // namespace engine
