/*
 * Builds a ground mesh from layered noise and flattens it along paths. A rebuild checks the
 * fields, samples the paths into polylines, asks for the height at each grid vertex and hands the
 * result to the mesh renderer. The height query blends the nearest path's height into the hills by
 * distance, and outside callers can use it too. It reads the path samples and flat radius left by
 * the last successful build but the other fields live, so changed fields need a rebuild before
 * mesh and query agree again.
 */
#include "engine/render/terrain.h"

#include "engine/render/mesh_renderer.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Where along each path the flattening samples it, in world units.
constexpr float kPathSampleSpacing = 4.0f;

// Hashes a grid corner to 0..1, the same for the same inputs. The arithmetic is unsigned so that
// overflow wraps, negative cells included, and only 24 bits are kept because a float holds those
// exactly.
float hashCell(int x, int z, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393U + static_cast<uint32_t>(z) * 668265263U +
                 static_cast<uint32_t>(seed) * 2246822519U;
    h = (h ^ (h >> 13)) * 1274126177U;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffU) / static_cast<float>(0xffffffU);
}

// Smooth value noise, 0..1.
float valueNoise(float x, float z, int seed) {
    // Floor rather than truncation keeps the cells continuous across zero: x = -0.25 lies in cell
    // -1 with tx = 0.75.
    const float fx = std::floor(x);
    const float fz = std::floor(z);
    const int ix = static_cast<int>(fx);
    const int iz = static_cast<int>(fz);
    const float tx = x - fx;
    const float tz = z - fz;
    // These weights have zero slope at 0 and 1, so neighbouring cells join without a crease.
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sz = tz * tz * (3.0f - 2.0f * tz);
    const float a = hashCell(ix, iz, seed);
    const float b = hashCell(ix + 1, iz, seed);
    const float c = hashCell(ix, iz + 1, seed);
    const float d = hashCell(ix + 1, iz + 1, seed);
    return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sz);
}

// The edges must differ, or this divides by zero; heightAt handles a zero shoulder itself for that
// reason.
float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The point of segment a-b nearest p, in XZ.
glm::vec3 nearestOnSegment(glm::vec3 a, glm::vec3 b, glm::vec2 p) {
    const glm::vec2 ab(b.x - a.x, b.z - a.z);
    const float length2 = glm::dot(ab, ab);
    // The position along the segment is found in XZ alone, but the result also interpolates y,
    // which gives the path's height there. A segment with no length in XZ yields a.
    const float t = length2 > 0.0f
                        ? std::clamp(glm::dot(p - glm::vec2(a.x, a.z), ab) / length2, 0.0f, 1.0f)
                        : 0.0f;
    return a + (b - a) * t;
}

} // namespace

void Terrain::describe(KindRegistry& registry) {
    registry.add<Terrain>("Terrain")
        .field("size", &Terrain::size)
        .field("cellSize", &Terrain::cellSize)
        .field("hillHeight", &Terrain::hillHeight)
        .field("hillSpacing", &Terrain::hillSpacing)
        .field("seed", &Terrain::seed)
        .field("paths", &Terrain::paths)
        .field("pathWidth", &Terrain::pathWidth)
        .field("shoulder", &Terrain::shoulder)
        .op("rebuild", &Terrain::rebuild);
}

void Terrain::onStart() {
    rebuild();
}

std::string Terrain::problem() const {
    if (object().get<MeshRenderer>() == nullptr) {
        return "needs a MeshRenderer on the same object to draw the ground";
    }
    // Written as a negated comparison so that NaN is refused too, as in the checks below.
    if (!(size.x > 0.0f && size.y > 0.0f)) {
        return "size: expected two numbers above 0";
    }
    if (!(cellSize > 0.0f)) {
        return "cellSize: expected a number above 0, got " + std::to_string(cellSize);
    }
    // Compared as floats before rebuild casts the ratios to int, so a huge ratio cannot overflow
    // the cast.
    if (size.x / cellSize > kMaxCellsPerSide || size.y / cellSize > kMaxCellsPerSide) {
        return "cellSize: " + std::to_string(cellSize) + " makes more than " +
               std::to_string(kMaxCellsPerSide) + " cells a side";
    }
    if (!(hillSpacing > 0.0f)) {
        return "hillSpacing: expected a number above 0, got " + std::to_string(hillSpacing);
    }
    if (!(pathWidth >= 0.0f && shoulder >= 0.0f)) {
        return "pathWidth and shoulder: expected numbers of 0 or more";
    }
    return {};
}

void Terrain::rebuild() {
    MeshRenderer* renderer = object().get<MeshRenderer>();
    // The renderer may be null here, since its absence is one of the problems reported.
    if (const std::string found = problem(); !found.empty()) {
        log().warning(runtime().describe(*this) + ": " + found + "; the ground is empty");
        built_ = glm::ivec2(0);
        if (renderer != nullptr) {
            renderer->generatedMesh().clear();
        }
        return;
    }
    // Rounding the count up and then dividing the size by it makes the grid span the size exactly,
    // with cells no larger than asked: 400 units at cellSize 30 give 14 cells of about 28.6.
    const glm::ivec2 cells(static_cast<int>(std::ceil(size.x / cellSize)),
                           static_cast<int>(std::ceil(size.y / cellSize)));
    const glm::vec2 step = size / glm::vec2(cells);
    // Must be set, and the paths sampled, before the vertex loop, because heightAt reads both. The
    // default fields give 6 + 14.14 = 20.14.
    flatRadius_ = 0.5f * pathWidth + glm::length(step);
    samplePaths();
    const glm::mat4 toWorld = transform().localToWorld();
    const glm::mat4 toLocal = glm::inverse(toWorld);
    built_ = cells + 1;
    vertices_.clear();
    uvs_.clear();
    triangles_.clear();
    for (int j = 0; j < built_.y; ++j) {
        for (int i = 0; i < built_.x; ++i) {
            const glm::vec2 local = glm::vec2(i, j) * step - 0.5f * size;
            // Heights are looked up in world space, where the paths lie, then taken back to local
            // space for the mesh, so moving the object changes which hills it covers.
            const glm::vec3 world(toWorld * glm::vec4(local.x, 0.0f, local.y, 1.0f));
            const glm::vec3 ground(world.x, heightAt(world.x, world.z), world.z);
            vertices_.emplace_back(toLocal * glm::vec4(ground, 1.0f));
            uvs_.emplace_back(static_cast<float>(i) / static_cast<float>(cells.x),
                              static_cast<float>(j) / static_cast<float>(cells.y));
        }
    }
    // Matches the order the vertices were pushed in: row by row, i fastest.
    const auto at = [this](int i, int j) { return static_cast<uint32_t>(j * built_.x + i); };
    for (int j = 0; j < cells.y; ++j) {
        for (int i = 0; i < cells.x; ++i) {
            // Wound so that the front faces up.
            triangles_.insert(triangles_.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j),
                                                 at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    Mesh& mesh = renderer->generatedMesh();
    mesh.setVertices(vertices_);
    mesh.setUvs(uvs_);
    mesh.setTriangles(triangles_);
    mesh.recalculateNormals();
    // Set on every successful build, replacing whatever the renderer had.
    renderer->castShadows = false;
}

void Terrain::samplePaths() {
    pathPoints_.clear();
    for (const Ref<PathContainer>& path : paths) {
        if (!path || path->spline().points().empty()) {
            continue;
        }
        const Spline& spline = path->spline();
        PathPoints sampled;
        // At least one segment, both ends included: a length of 10 gives two segments, with points
        // at 0, 5 and 10.
        const int samples = std::max(1, static_cast<int>(spline.length() / kPathSampleSpacing));
        for (int s = 0; s <= samples; ++s) {
            sampled.points.push_back(spline.pointAt(spline.length() * static_cast<float>(s) /
                                                    static_cast<float>(samples)));
        }
        sampled.min = glm::vec2(std::numeric_limits<float>::max());
        sampled.max = glm::vec2(std::numeric_limits<float>::lowest());
        for (const glm::vec3& p : sampled.points) {
            sampled.min = glm::min(sampled.min, glm::vec2(p.x, p.z));
            sampled.max = glm::max(sampled.max, glm::vec2(p.x, p.z));
        }
        pathPoints_.push_back(std::move(sampled));
    }
}

float Terrain::hillsAt(float x, float z) const {
    const glm::vec2 p = glm::vec2(x, z) / hillSpacing;
    const float n = 0.6f * valueNoise(p.x, p.y, seed) +
                    0.3f * valueNoise(p.x * 2.03f, p.y * 2.03f, seed + 17) +
                    0.1f * valueNoise(p.x * 4.11f, p.y * 4.11f, seed + 31);
    // Plains between the hills, which rise where the noise is high.
    return hillHeight * smoothstep(0.4f, 0.9f, n);
}

float Terrain::heightAt(float x, float z) const {
    const float hills = hillsAt(x, z) + transform().position().y;
    const float reach = flatRadius_ + shoulder;
    const glm::vec2 p(x, z);
    float nearest = std::numeric_limits<float>::max();
    float pathHeight = 0.0f;
    for (const PathPoints& path : pathPoints_) {
        // Beyond reach a path has no effect on the height, so its whole box can be skipped without
        // changing the result.
        if (p.x < path.min.x - reach || p.x > path.max.x + reach || p.y < path.min.y - reach ||
            p.y > path.max.y + reach) {
            continue;
        }
        for (size_t s = 0; s + 1 < path.points.size(); ++s) {
            const glm::vec3 q = nearestOnSegment(path.points[s], path.points[s + 1], p);
            const float d = glm::length(glm::vec2(q.x, q.z) - p);
            // Across all paths only the nearest point counts; on a tie the earlier one stays.
            if (d < nearest) {
                nearest = d;
                pathHeight = q.y;
            }
        }
        if (path.points.size() == 1) {
            const glm::vec3 q = path.points.front();
            const float d = glm::length(glm::vec2(q.x, q.z) - p);
            if (d < nearest) {
                nearest = d;
                pathHeight = q.y;
            }
        }
    }
    if (nearest == std::numeric_limits<float>::max()) {
        return hills;
    }
    // Zero up to the flat radius, one from reach outwards. With the defaults, a point 35.14 from
    // the path is halfway up the shoulder and takes the mean of both heights. Without a shoulder
    // the ground steps straight from one to the other.
    const float t = shoulder > 0.0f ? smoothstep(flatRadius_, reach, nearest)
                                    : (nearest > flatRadius_ ? 1.0f : 0.0f);
    return glm::mix(pathHeight, hills, t);
}

} // namespace engine
