#pragma once
// Meshes: triangles in a renderer's local space, with normals and texture coordinates. The kind
// "mesh" has the built-in shapes "box", "cylinder", "sphere" and "plane", made on first use; each
// fits the unit cube centred on the origin (the plane lies in XZ, facing +Y). Code fills a mesh of
// its own (a renderer's generated mesh, or one made for the library) with vertices and triangles.

#include "engine/scene/field_types.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

class Mesh : public Asset {
public:
    std::span<const glm::vec3> vertices() const { return vertices_; }
    std::span<const glm::vec3> normals() const { return normals_; }
    std::span<const glm::vec2> uvs() const { return uvs_; }
    // Vertex colours, multiplied into the material's colour; empty when the mesh has none.
    std::span<const glm::vec4> colours() const { return colours_; }
    // Three indices a triangle (a, b, c), wound so that cross(b - a, c - a) points out of its
    // front.
    std::span<const uint32_t> triangles() const { return triangles_; }
    // The box around the vertices, in local space.
    const Bounds& bounds() const { return bounds_; }
    // Counts every change, so a backend uploads a mesh again only when it changed.
    uint64_t revision() const { return revision_; }

    // Replacing the vertices drops normals, texture coordinates and colours of another length and
    // the triangles that no longer fit. Refilling a mesh of the same size allocates nothing.
    void setVertices(std::span<const glm::vec3> vertices);
    // One a vertex; anything else is a programming error (std::invalid_argument).
    void setNormals(std::span<const glm::vec3> normals);
    void setUvs(std::span<const glm::vec2> uvs);
    void setColours(std::span<const glm::vec4> colours);
    // A count that is not a multiple of 3, or an index past the vertices, is a programming error.
    void setTriangles(std::span<const uint32_t> triangles);
    // Smooth normals from the triangles, for meshes built without them.
    void recalculateNormals();
    void clear();

private:
    void changed() { ++revision_; }

    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uvs_;
    std::vector<glm::vec4> colours_;
    std::vector<uint32_t> triangles_;
    Bounds bounds_;
    uint64_t revision_ = 0;
};

template <> struct AssetKindOf<Mesh> { static constexpr const char* name = "mesh"; };

// "box", "cylinder", "sphere" or "plane"; null for any other name.
std::unique_ptr<Mesh> makeBuiltinMesh(std::string_view name);

} // namespace engine
