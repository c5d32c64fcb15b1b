#include "engine/render/road_ribbon.h"

#include "engine/path/path_container.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

void RoadRibbon::describe(KindRegistry& registry) {
    registry.add<RoadRibbon>("RoadRibbon")
        .field("path", &RoadRibbon::path)
        .field("width", &RoadRibbon::width)
        .field("height", &RoadRibbon::height)
        .field("spacing", &RoadRibbon::spacing)
        .op("rebuild", &RoadRibbon::rebuild);
}

void buildRibbon(const Spline& spline, float width, float height, float spacing, Mesh& mesh) {
    mesh.clear();
    const float length = spline.length();
    if (spline.empty() || length <= 0.0f) {
        return;
    }
    const int sections = std::max(2, static_cast<int>(std::ceil(length / spacing)) + 1);
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> triangles;
    vertices.reserve(static_cast<size_t>(sections) * 2);
    for (int i = 0; i < sections; ++i) {
        const float d = length * static_cast<float>(i) / static_cast<float>(sections - 1);
        const glm::vec3 centre = spline.pointAt(d) + glm::vec3(0.0f, height, 0.0f);
        glm::vec3 across = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), spline.directionAt(d));
        // A path that climbs straight up has no sideways direction; keep the last one.
        across = glm::length(across) > 1e-5f ? glm::normalize(across) : glm::vec3(1, 0, 0);
        const float v = d / width;
        vertices.push_back(centre - across * (width * 0.5f));
        vertices.push_back(centre + across * (width * 0.5f));
        normals.insert(normals.end(), 2, glm::vec3(0.0f, 1.0f, 0.0f));
        uvs.emplace_back(0.0f, v);
        uvs.emplace_back(1.0f, v);
        if (i > 0) {
            const auto base = static_cast<uint32_t>((i - 1) * 2);
            // Left, right of the last section; left, right of this one; both face up.
            triangles.insert(triangles.end(),
                             {base, base + 2, base + 1, base + 1, base + 2, base + 3});
        }
    }
    mesh.setVertices(vertices);
    mesh.setNormals(normals);
    mesh.setUvs(uvs);
    mesh.setTriangles(triangles);
}

void RoadRibbon::rebuild() {
    auto* renderer = object().get<MeshRenderer>();
    if (renderer == nullptr) {
        log().error(runtime().describe(*this) +
                    ": needs a MeshRenderer on the same object to fill; nothing is drawn");
        return;
    }
    if (!path) {
        log().error(runtime().describe(*this) + ": field 'path' names no path container");
        return;
    }
    if (!(spacing > 0.0f) || !(width > 0.0f)) {
        log().error(runtime().describe(*this) + ": 'width' and 'spacing' must be above 0");
        return;
    }
    Mesh& mesh = renderer->generatedMesh();
    buildRibbon(path->spline(), width, height, spacing, mesh);
    // The spline is in world space; the mesh is drawn in the object's.
    const glm::mat4 toLocal = transform().worldToLocal();
    std::vector<glm::vec3> local(mesh.vertices().begin(), mesh.vertices().end());
    for (glm::vec3& v : local) {
        v = glm::vec3(toLocal * glm::vec4(v, 1.0f));
    }
    // Same count: the texture coordinates and triangles stay.
    mesh.setVertices(local);
    mesh.recalculateNormals();
}

} // namespace engine
