/*
 * Lays a strip of road quads along a path's spline and writes it into the generated mesh of the
 * object's MeshRenderer. A late-update check compares the current inputs with copies kept from the
 * last build, and only a difference leads to a rebuild. A rebuild looks for a problem first, then
 * either builds the mesh or empties it, and in both cases remembers its inputs. The build works in
 * world space and converts each vertex to the object's own space.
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
    // Travel along +Z gives +X. The threshold keeps a nearly vertical direction from being divided
    // by a length close to 0.
    return length > 1e-4f ? glm::cross(kUp, flat / length) : previous;
}

} // namespace

void RoadRibbon::describe(KindRegistry& registry) {
    registry.add<RoadRibbon>("RoadRibbon")
        .field("path", &RoadRibbon::path)
        .field("width", &RoadRibbon::width)
        .field("segmentLength", &RoadRibbon::segmentLength)
        .field("lift", &RoadRibbon::lift)
        .field("shoulder", &RoadRibbon::shoulder)
        .op("rebuild", &RoadRibbon::rebuild)
        .property("sections", [](const RoadRibbon& r) { return r.sections(); });
}

void RoadRibbon::onStart() {
    rebuild();
}

void RoadRibbon::onLateUpdate() {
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
        // A failed build also empties the mesh, so the old road does not stay on screen.
        sections_ = 0;
        if (renderer != nullptr) {
            renderer->generatedMesh().clear();
        }
    }
    // Runs after failures too: a ribbon with no path is then only compared each frame, not
    // rebuilt.
    remember(renderer);
}

bool RoadRibbon::upToDate(const MeshRenderer* renderer) const {
    const Ref<MeshRenderer> current = renderer != nullptr ? refTo(*renderer) : Ref<MeshRenderer>();
    if (!built_ || current != builtRenderer_ || path != builtPath_ || width != builtWidth_ ||
        segmentLength != builtSegmentLength_ || lift != builtLift_ || shoulder != builtShoulder_ ||
        transform().localToWorld() != builtPlace_) {
        return false;
    }
    // A path destroyed since the build reads as empty, like the one remembered.
    if (!path) {
        // Sections still standing mean the road outlived its path; the rebuild this causes finds
        // NoPath and clears them.
        return sections_ == 0;
    }
    const Spline& spline = path->spline();
    return spline.closed() == builtClosed_ && spline.points() == builtPoints_;
}

// Gives the first problem found. The path is tested before its spline is read, and build() relies
// on the width and spacing being above 0, since it divides by both.
RoadRibbon::Problem RoadRibbon::problem(const MeshRenderer* renderer) const {
    if (renderer == nullptr) {
        return Problem::NoRenderer;
    }
    if (!path) {
        return Problem::NoPath;
    }
    // Written as a negation so that NaN fails as well; the spacing and shoulder tests do the same.
    if (!(width > 0.0f)) {
        return Problem::BadWidth;
    }
    if (!(segmentLength > 0.0f)) {
        return Problem::BadSpacing;
    }
    if (!(shoulder >= 0.0f)) {
        return Problem::BadShoulder;
    }
    if (path->spline().points().size() < 2 || path->spline().length() <= 0.0f) {
        return Problem::TooFewWaypoints;
    }
    return Problem::None;
}

void RoadRibbon::build(MeshRenderer& renderer) {
    const Spline& spline = path->spline();
    const float length = spline.length();
    // Rounded up so that no gap exceeds segmentLength: a length of 9 at 2 gives 5 segments of 1.8,
    // and so 6 sections.
    const int segments = std::max(1, static_cast<int>(std::ceil(length / segmentLength)));
    // Undoes the object's place, so the road stays on the path wherever the ribbon object stands.
    // This is why a moved object needs a rebuild.
    const glm::mat4 toLocal = glm::inverse(transform().localToWorld());
    const float half = width * 0.5f;
    const bool verges = shoulder > 0.0f;

    vertices_.clear();
    uvs_.clear();
    triangles_.clear();
    // The verges' outer edges, kept apart to go after the road's edges.
    verges_.clear();
    // Used only if the path starts out vertical; after that, each section hands its own right to
    // the next.
    glm::vec3 right(1.0f, 0.0f, 0.0f);
    const auto local = [&toLocal](glm::vec3 world) {
        return glm::vec3(toLocal * glm::vec4(world, 1.0f));
    };
    for (int i = 0; i <= segments; ++i) {
        const float d = length * static_cast<float>(i) / static_cast<float>(segments);
        right = rightOf(spline.directionAt(d), right);
        const glm::vec3 onSpline = spline.pointAt(d);
        const glm::vec3 centre = onSpline + kUp * lift;
        vertices_.push_back(local(centre - right * half));
        vertices_.push_back(local(centre + right * half));
        // Distance over width: with a width of 8, the section 16 along gets 2.
        uvs_.emplace_back(kRoadU0, d / width);
        uvs_.emplace_back(kRoadU1, d / width);
        if (verges) {
            const glm::vec3 sunk = onSpline - kUp * lift;
            verges_.push_back(local(sunk - right * (half + shoulder)));
            verges_.push_back(local(sunk + right * (half + shoulder)));
        }
    }
    const auto sections = static_cast<uint32_t>(segments + 1);
    // Wound so that the front faces up: a quad from section i to i + 1 between a left and a
    // right column of vertices.
    const auto strip = [this](uint32_t left0, uint32_t right0, uint32_t next) {
        triangles_.insert(triangles_.end(),
                          {left0, left0 + next, right0 + next, left0, right0 + next, right0});
    };
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        strip(2 * i, 2 * i + 1, 2);
        if (verges) {
            // The verge vertices are appended after the road's 2 * sections, in the same left and
            // right order. With 6 sections they start at 12.
            const uint32_t outer = 2 * sections + 2 * i;
            // Each verge reuses the road's edge vertices as its inner column, so no crack can open
            // between them.
            strip(outer, 2 * i, 2);
            strip(2 * i + 1, outer + 1, 2);
        }
    }
    for (size_t i = 0; i < verges_.size(); ++i) {
        vertices_.push_back(verges_[i]);
        // Beside road vertex i, at its distance along.
        const float along = uvs_[i].y;
        uvs_.emplace_back(i % 2 == 0 ? 0.0f : 1.0f, along);
    }

    Mesh& mesh = renderer.generatedMesh();
    mesh.setVertices(vertices_);
    mesh.setUvs(uvs_);
    mesh.setTriangles(triangles_);
    // Comes last, as the normals follow from the positions and triangles just set.
    mesh.recalculateNormals();
    // Set at each build, so a value given to the renderer elsewhere lasts only until the next one.
    renderer.castShadows = false;
    sections_ = segments + 1;
}

void RoadRibbon::remember(const MeshRenderer* renderer) {
    builtRenderer_ = renderer != nullptr ? refTo(*renderer) : Ref<MeshRenderer>();
    builtPath_ = path;
    builtPoints_.clear();
    if (path) {
        const Spline& spline = path->spline();
        // A copy of the points, since the path can change its spline in place and a reference
        // would then compare equal to itself.
        builtPoints_.assign(spline.points().begin(), spline.points().end());
        builtClosed_ = spline.closed();
    }
    builtWidth_ = width;
    builtSegmentLength_ = segmentLength;
    builtLift_ = lift;
    builtShoulder_ = shoulder;
    builtPlace_ = transform().localToWorld();
    built_ = true;
}

void RoadRibbon::report(Problem found) {
    if (found == reported_) {
        return;
    }
    // Recorded even when it is None, so a problem that was fixed and comes back is logged again.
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
        // The path can be read here because problem() gives TooFewWaypoints only after finding it
        // set.
        log().warning(where + "path: '" + path->object().path() +
                      "' has fewer than two distinct waypoints; the road is empty");
        return;
    case Problem::BadWidth:
        log().warning(where + "width: expected a number above 0, got " + std::to_string(width) +
                      "; the road is empty");
        return;
    case Problem::BadShoulder:
        log().warning(where + "shoulder: expected a number of 0 or more, got " +
                      std::to_string(shoulder) + "; the road is empty");
        return;
    case Problem::BadSpacing:
        log().warning(where + "segmentLength: expected a number above 0, got " +
                      std::to_string(segmentLength) + "; the road is empty");
        return;
    }
}

} // namespace engine
