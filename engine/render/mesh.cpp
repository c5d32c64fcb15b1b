/*
 * Keeps a mesh's vertices, attributes and triangles in step, and builds the four built-in shapes.
 * Vertices come first: setVertices drops what no longer fits, and the other setters check their
 * input against the vertex count. They check before they write, so a refused call leaves the mesh
 * and its revision as they were. The shapes are collected in a MeshBuilder, which feeds a new Mesh
 * through these same setters.
 */
#include "engine/render/mesh.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <stdexcept>
#include <string>

namespace engine {

// Attributes of the same length stay, though they were made for the old positions, so moved
// vertices may need recalculateNormals. One index past the new count empties the whole triangle
// list: with triangles 0 1 2 and 0 2 3 and three new vertices, index 3 fails and both go.
void Mesh::setVertices(std::span<const glm::vec3> vertices) {
    vertices_.assign(vertices.begin(), vertices.end());
    if (normals_.size() != vertices_.size()) {
        normals_.clear();
    }
    if (uvs_.size() != vertices_.size()) {
        uvs_.clear();
    }
    if (colours_.size() != vertices_.size()) {
        colours_.clear();
    }
    const auto count = static_cast<uint32_t>(vertices_.size());
    for (uint32_t index : triangles_) {
        if (index >= count) {
            triangles_.clear();
            break;
        }
    }
    bounds_ = {};
    // The box starts at the first vertex, not at zero, or a mesh spanning x 5 to 6 would get
    // bounds reaching back to 0. Without vertices the zero box stays.
    if (!vertices_.empty()) {
        bounds_ = {vertices_.front(), vertices_.front()};
        for (const glm::vec3& v : vertices_) {
            bounds_.min = glm::min(bounds_.min, v);
            bounds_.max = glm::max(bounds_.max, v);
        }
    }
    changed();
}

void Mesh::setNormals(std::span<const glm::vec3> normals) {
    if (normals.size() != vertices_.size()) {
        throw std::invalid_argument("mesh '" + name() + "': " + std::to_string(normals.size()) +
                                    " normals for " + std::to_string(vertices_.size()) +
                                    " vertices; give one a vertex, after the vertices");
    }
    normals_.assign(normals.begin(), normals.end());
    changed();
}

void Mesh::setUvs(std::span<const glm::vec2> uvs) {
    if (uvs.size() != vertices_.size()) {
        throw std::invalid_argument("mesh '" + name() + "': " + std::to_string(uvs.size()) +
                                    " texture coordinates for " + std::to_string(vertices_.size()) +
                                    " vertices; give one a vertex, after the vertices");
    }
    uvs_.assign(uvs.begin(), uvs.end());
    changed();
}

void Mesh::setColours(std::span<const glm::vec4> colours) {
    if (colours.size() != vertices_.size()) {
        throw std::invalid_argument("mesh '" + name() + "': " + std::to_string(colours.size()) +
                                    " colours for " + std::to_string(vertices_.size()) +
                                    " vertices; give one a vertex, after the vertices");
    }
    colours_.assign(colours.begin(), colours.end());
    changed();
}

void Mesh::setTriangles(std::span<const uint32_t> triangles) {
    if (triangles.size() % 3 != 0) {
        throw std::invalid_argument("mesh '" + name() + "': " + std::to_string(triangles.size()) +
                                    " triangle indices; give three a triangle");
    }
    // recalculateNormals indexes the vertices without a check; it relies on this loop, and on
    // setVertices clearing a list that no longer fits.
    for (uint32_t index : triangles) {
        if (index >= vertices_.size()) {
            throw std::invalid_argument(
                "mesh '" + name() + "': triangle index " + std::to_string(index) + " past the " +
                std::to_string(vertices_.size()) + " vertices; set the vertices first");
        }
    }
    triangles_.assign(triangles.begin(), triangles.end());
    changed();
}

void Mesh::recalculateNormals() {
    // Each vertex sums the normals of the triangles that use it, so shared vertices come out
    // smooth. An edge stays hard where the triangles on its two sides have vertices of their own.
    normals_.assign(vertices_.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const uint32_t a = triangles_[i];
        const uint32_t b = triangles_[i + 1];
        const uint32_t c = triangles_[i + 2];
        // Unnormalised, so larger triangles weigh more.
        const glm::vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals_[a] += n;
        normals_[b] += n;
        normals_[c] += n;
    }
    for (glm::vec3& n : normals_) {
        const float length = glm::length(n);
        // A zero sum, from a vertex no triangle uses or from faces that cancel out, becomes +Y;
        // dividing by its length would give NaN.
        n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    changed();
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    uvs_.clear();
    colours_.clear();
    triangles_.clear();
    bounds_ = {};
    // The revision goes up rather than back to 0, so a backend comparing it sees the emptied mesh
    // as a change.
    changed();
}

// [SECTION] Built-in shapes

namespace {

// Collects a shape's vertices and triangles, then hands them to a mesh in one go.
struct MeshBuilder {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> triangles;

    uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        vertices.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        triangles.insert(triangles.end(), {a, b, c});
    }
    // A quad a, b, c, d, wound like its two triangles.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    std::unique_ptr<Mesh> build() const {
        auto mesh = std::make_unique<Mesh>();
        // Vertices must go in first: while the mesh is empty, the other setters would throw.
        mesh->setVertices(vertices);
        mesh->setNormals(normals);
        mesh->setUvs(uvs);
        mesh->setTriangles(triangles);
        return mesh;
    }
};

// A face of the box: its normal n and two axes in the face with cross(u, v) = n.
void boxFace(MeshBuilder& b, glm::vec3 n, glm::vec3 u, glm::vec3 v) {
    // The face lies half a unit out along n. Its first triangle has the edges u and u + v, and
    // cross(u, u + v) = n, so it faces out of the box.
    const glm::vec3 centre = n * 0.5f;
    const uint32_t first = b.vertex(centre - u * 0.5f - v * 0.5f, n, {0, 0});
    b.vertex(centre + u * 0.5f - v * 0.5f, n, {1, 0});
    b.vertex(centre + u * 0.5f + v * 0.5f, n, {1, 1});
    b.vertex(centre - u * 0.5f + v * 0.5f, n, {0, 1});
    b.quad(first, first + 1, first + 2, first + 3);
}

std::unique_ptr<Mesh> makeBox() {
    MeshBuilder b;
    const glm::vec3 x(1, 0, 0);
    const glm::vec3 y(0, 1, 0);
    const glm::vec3 z(0, 0, 1);
    // Faces share no vertices, 24 in all, so each keeps a flat normal and the whole texture. The
    // four sides take y as v, which stands the texture upright.
    boxFace(b, x, -z, y);
    boxFace(b, -x, z, y);
    boxFace(b, y, x, -z);
    boxFace(b, -y, x, z);
    boxFace(b, z, x, y);
    boxFace(b, -z, -x, y);
    return b.build();
}

std::unique_ptr<Mesh> makePlane() {
    MeshBuilder b;
    const glm::vec3 up(0, 1, 0);
    // The corners go along +Z first, then +X; cross(+Z, +X) is +Y, so the front faces up.
    const uint32_t first = b.vertex({-0.5f, 0, -0.5f}, up, {0, 0});
    b.vertex({-0.5f, 0, 0.5f}, up, {0, 1});
    b.vertex({0.5f, 0, 0.5f}, up, {1, 1});
    b.vertex({0.5f, 0, -0.5f}, up, {1, 0});
    b.quad(first, first + 1, first + 2, first + 3);
    return b.build();
}

constexpr int kRoundSegments = 24;
constexpr int kSphereRings = 12;

std::unique_ptr<Mesh> makeCylinder() {
    MeshBuilder b;
    const float step = glm::two_pi<float>() / kRoundSegments;
    // The side: a seam of doubled vertices so the texture wraps once.
    for (int i = 0; i <= kRoundSegments; ++i) {
        // Angle 0 is +Z and grows towards +X. Step 24 lands on step 0 again, but with u = 1
        // instead of 0.
        const float a = step * static_cast<float>(i);
        const glm::vec3 n(std::sin(a), 0.0f, std::cos(a));
        const float u = static_cast<float>(i) / kRoundSegments;
        b.vertex(n * 0.5f + glm::vec3(0, -0.5f, 0), n, {u, 0});
        b.vertex(n * 0.5f + glm::vec3(0, 0.5f, 0), n, {u, 1});
    }
    for (uint32_t i = 0; i < kRoundSegments; ++i) {
        // Even vertices are the bottom ring, odd ones the top. Segment 0 is the quad 0, 2, 3, 1,
        // which faces outwards.
        b.quad(2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1);
    }
    for (const float side : {-1.0f, 1.0f}) {
        // The caps need vertices of their own, as their normals point along Y. The side used 50,
        // so the bottom centre is 50 with its rim at 51 to 75, and the top centre is 76.
        const glm::vec3 n(0, side, 0);
        const uint32_t centre = b.vertex(n * 0.5f, n, {0.5f, 0.5f});
        for (int i = 0; i <= kRoundSegments; ++i) {
            const float a = step * static_cast<float>(i);
            const glm::vec3 rim(std::sin(a) * 0.5f, side * 0.5f, std::cos(a) * 0.5f);
            b.vertex(rim, n, {0.5f + rim.x, 0.5f + rim.z});
        }
        for (uint32_t i = 0; i < kRoundSegments; ++i) {
            const uint32_t r = centre + 1 + i;
            // The rim runs anticlockwise seen from above, which faces up; the bottom cap swaps two
            // corners to face down.
            if (side > 0.0f) {
                b.triangle(centre, r, r + 1);
            } else {
                b.triangle(centre, r + 1, r);
            }
        }
    }
    return b.build();
}

std::unique_ptr<Mesh> makeSphere() {
    MeshBuilder b;
    for (int ring = 0; ring <= kSphereRings; ++ring) {
        // Ring 0 is the bottom pole and ring 12 the top, so v grows upwards. A pole is a whole row
        // of vertices at one point, each with its own u, so one triangle of each quad touching it
        // has no area.
        const float polar = glm::pi<float>() * static_cast<float>(ring) / kSphereRings;
        for (int i = 0; i <= kRoundSegments; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / kRoundSegments;
            const glm::vec3 n(std::sin(polar) * std::sin(a), -std::cos(polar),
                              std::sin(polar) * std::cos(a));
            b.vertex(
                n * 0.5f, n,
                {static_cast<float>(i) / kRoundSegments, static_cast<float>(ring) / kSphereRings});
        }
    }
    const uint32_t row = kRoundSegments + 1;
    for (uint32_t ring = 0; ring < kSphereRings; ++ring) {
        for (uint32_t i = 0; i < kRoundSegments; ++i) {
            // A row holds 25 vertices, the last doubling the first for the texture seam. Ring 1,
            // segment 0 gives a = 25 and the quad 25, 26, 51, 50.
            const uint32_t a = ring * row + i;
            b.quad(a, a + 1, a + 1 + row, a + row);
        }
    }
    return b.build();
}

} // namespace

// Builds a new mesh on each call and sets no name on it. The name must match exactly, capitals
// included.
std::unique_ptr<Mesh> makeBuiltinMesh(std::string_view name) {
    if (name == "box") {
        return makeBox();
    }
    if (name == "cylinder") {
        return makeCylinder();
    }
    if (name == "sphere") {
        return makeSphere();
    }
    if (name == "plane") {
        return makePlane();
    }
    return nullptr;
}

} // namespace engine
