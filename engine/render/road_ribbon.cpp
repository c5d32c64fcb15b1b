/*
 * Lays a strip of quads along a spline and writes it into the mesh of the renderer on the same
 * object. Every rebuild takes one path: problem() picks the first thing that prevents a road,
 * report() logs it once, build() fills the mesh or the mesh is emptied, and remember() records the
 * inputs. The late update compares those records with the current state and rebuilds on a
 * difference. Recording after a failure too is what keeps a ribbon without a path from being
 * rebuilt each frame.
 */
#include "engine/render/road_ribbon.h"

#include "engine/render/mesh_renderer.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// The horizontal direction to the right of travel along `direction`; `previous` when the path
// runs straight up or down there.
glm::vec3 rightOf(glm::vec3 direction, glm::vec3 previous) {
    const glm::vec3 flat(direction.x, 0.0f, direction.z);
    const float length = glm::length(flat);
    // Dividing by the length gives a unit vector, so travel along +z yields +x as the right. The
    // threshold avoids dividing by almost nothing on a vertical stretch, where the last usable
    // side keeps the strip from twisting.
    return length > 1e-4f ? glm::cross(kUp, flat / length) : previous;
}

} // namespace

void RoadRibbon::describe(KindRegistry& registry) {
    registry.add<RoadRibbon>("RoadRibbon")
        .field("path", &RoadRibbon::path)
        .field("width", &RoadRibbon::width)
        .field("segmentLength", &RoadRibbon::segmentLength)
        .field("lift", &RoadRibbon::lift)
        .op("rebuild", &RoadRibbon::rebuild)
        .property("sections", [](const RoadRibbon& r) { return r.sections(); });
}

void RoadRibbon::onStart() {
    rebuild();
}

void RoadRibbon::onLateUpdate() {
    // Looked up afresh each frame, so a renderer that was added, removed or replaced counts as a
    // change.
    const MeshRenderer* renderer = object().get<MeshRenderer>();
    if (!upToDate(renderer)) {
        rebuild();
    }
}

void RoadRibbon::rebuild() {
    MeshRenderer* renderer = object().get<MeshRenderer>();
    const Problem found = problem(renderer);
    report(found);
    if (found == Problem::None) {
        build(*renderer);
    } else {
        // Emptying the mesh takes away the road of an earlier build, which would otherwise stay in
        // view.
        sections_ = 0;
        if (renderer != nullptr) {
            renderer->generatedMesh().clear();
        }
    }
    remember(renderer);
}

bool RoadRibbon::upToDate(const MeshRenderer* renderer) const {
    const Ref<MeshRenderer> current = renderer != nullptr ? refTo(*renderer) : Ref<MeshRenderer>();
    // Floats are compared exactly, so the smallest edit triggers a rebuild. The place matters
    // because vertices are stored in object space: moving the object alone would carry the road
    // off its spline.
    if (!built_ || current != builtRenderer_ || path != builtPath_ || width != builtWidth_ ||
        segmentLength != builtSegmentLength_ || lift != builtLift_ ||
        transform().localToWorld() != builtPlace_) {
        return false;
    }
    // A path destroyed since the build reads as empty, like the one remembered.
    if (!path) {
        return sections_ == 0;
    }
    const Spline& spline = path->spline();
    return spline.closed() == builtClosed_ && spline.points() == builtPoints_;
}

RoadRibbon::Problem RoadRibbon::problem(const MeshRenderer* renderer) const {
    // The order counts: the path is tested before it is dereferenced, and only the first problem
    // is returned, so an unset path hides a bad width.
    if (renderer == nullptr) {
        return Problem::NoRenderer;
    }
    if (!path) {
        return Problem::NoPath;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    if (!(width > 0.0f)) {
        return Problem::BadWidth;
    }
    if (!(segmentLength > 0.0f)) {
        return Problem::BadSpacing;
    }
    // Three waypoints on the same spot pass the count but have length 0, so the length is tested
    // as well.
    if (path->spline().points().size() < 2 || path->spline().length() <= 0.0f) {
        return Problem::TooFewWaypoints;
    }
    return Problem::None;
}

void RoadRibbon::build(MeshRenderer& renderer) {
    const Spline& spline = path->spline();
    const float length = spline.length();
    // Rounding up keeps sections no further apart than segmentLength: a length of 5 with a spacing
    // of 2 gives 3 segments of about 1.67 and 4 sections. The minimum of 1 leaves at least one
    // quad.
    const int segments = std::max(1, static_cast<int>(std::ceil(length / segmentLength)));
    // The spline is taken as world positions, while the mesh belongs to the object, so each vertex
    // goes through the inverse of its place.
    const glm::mat4 toLocal = glm::inverse(transform().localToWorld());
    const float half = width * 0.5f;

    vertices_.clear();
    uvs_.clear();
    triangles_.clear();
    // Used only if the path begins vertically, before any section has given a side.
    glm::vec3 right(1.0f, 0.0f, 0.0f);
    // The end is included, so n segments make n + 1 sections, the last one at the end of the path.
    for (int i = 0; i <= segments; ++i) {
        const float d = length * static_cast<float>(i) / static_cast<float>(segments);
        right = rightOf(spline.directionAt(d), right);
        const glm::vec3 centre = spline.pointAt(d) + kUp * lift;
        vertices_.push_back(glm::vec3(toLocal * glm::vec4(centre - right * half, 1.0f)));
        vertices_.push_back(glm::vec3(toLocal * glm::vec4(centre + right * half, 1.0f)));
        uvs_.emplace_back(0.0f, d / width);
        uvs_.emplace_back(1.0f, d / width);
    }
    // Each section added a left and then a right vertex, so segment 1 joins vertices 2 and 3 to 4
    // and 5, with triangles 2, 4, 5 and 2, 5, 3.
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        const uint32_t left0 = 2 * i;
        const uint32_t right0 = left0 + 1;
        const uint32_t left1 = left0 + 2;
        const uint32_t right1 = left0 + 3;
        // Wound so that the front faces up.
        triangles_.insert(triangles_.end(), {left0, left1, right1, left0, right1, right0});
    }

    Mesh& mesh = renderer.generatedMesh();
    mesh.setVertices(vertices_);
    mesh.setUvs(uvs_);
    mesh.setTriangles(triangles_);
    // Comes last because normals are worked out from the vertices and triangles just set.
    mesh.recalculateNormals();
    sections_ = segments + 1;
}

void RoadRibbon::remember(const MeshRenderer* renderer) {
    builtRenderer_ = renderer != nullptr ? refTo(*renderer) : Ref<MeshRenderer>();
    builtPath_ = path;
    builtPoints_.clear();
    if (path) {
        const Spline& spline = path->spline();
        builtPoints_.assign(spline.points().begin(), spline.points().end());
        builtClosed_ = spline.closed();
    }
    builtWidth_ = width;
    builtSegmentLength_ = segmentLength;
    builtLift_ = lift;
    builtPlace_ = transform().localToWorld();
    built_ = true;
}

void RoadRibbon::report(Problem found) {
    // Finding Problem::None also lands in reported_, which is what lets the same problem be logged
    // again after a recovery.
    if (found == reported_) {
        return;
    }
    reported_ = found;
    const std::string where = runtime().describe(*this) + ": ";
    switch (found) {
    case Problem::None:
        return;
    case Problem::NoRenderer:
        log().warning(where + "needs a MeshRenderer on the same object to draw the road");
        return;
    case Problem::NoPath:
        log().warning(where + "path: not set, or its object is gone; the road is empty");
        return;
    case Problem::TooFewWaypoints:
        log().warning(where + "path: '" + path->object().path() +
                      "' has fewer than two distinct waypoints; the road is empty");
        return;
    case Problem::BadWidth:
        log().warning(where + "width: expected a number above 0, got " + std::to_string(width) +
                      "; the road is empty");
        return;
    case Problem::BadSpacing:
        log().warning(where + "segmentLength: expected a number above 0, got " +
                      std::to_string(segmentLength) + "; the road is empty");
        return;
    }
}

} // namespace engine
