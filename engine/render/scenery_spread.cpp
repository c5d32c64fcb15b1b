/*
 * Sets copies of models beside paths, scattered through a band or in an even row, and bakes them
 * into a few meshes split by ground chunk and material. A rebuild drops the old batches, checks
 * the fields, then prepares the footprint radii and the sampled path lines, which the placing
 * tests read. Scatter or row mode proposes candidates, and those that pass the tests become
 * placements. Baking turns the placements into child objects, remembered so that the next rebuild
 * can destroy them. The placing draws come from one generator seeded by the seed field, so their
 * order matters.
 */
#include "engine/render/scenery_spread.h"

#include "engine/render/mesh_renderer.h"
#include "engine/render/terrain.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <map>
#include <tuple>

namespace engine {

namespace {

constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);
// Distance along a path between the points of its polyline.
constexpr float kSampleSpacing = 2.0f;
// Segments a run of a polyline holds, under one box.
constexpr size_t kRunSegments = 8;
// Spots tried for one scattered instance before it is given up.
constexpr int kAttemptsPerInstance = 12;

float distanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    // Clamped so that a point beyond an end is measured to that end: from (3, 4) to the segment
    // (0, 0)-(2, 0), t is 1.5, held to 1, and the distance is about 4.12. A segment of no length
    // counts as its first point.
    const float t = length2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Drops the height and puts world Z in y, so clearances are measured across the ground.
glm::vec2 flat(glm::vec3 v) {
    return {v.x, v.z};
}

// The horizontal direction to the right of travel along `direction`, +X when it runs straight up.
glm::vec3 rightOf(glm::vec3 direction) {
    const glm::vec3 level(direction.x, 0.0f, direction.z);
    const float length = glm::length(level);
    return length > 1e-4f ? glm::cross(kUp, level / length) : glm::vec3(1.0f, 0.0f, 0.0f);
}

// The radius of the circle about the model's origin, across the ground, that holds its vertices.
float footprintRadius(const Model& model) {
    // Measured from the origin, not the model's middle: vertices lying between 3 and 5 along X
    // give at least 5. A model without vertices gives 0.
    float radius = 0.0f;
    for (size_t n = 0; n < model.nodes().size(); ++n) {
        const glm::mat4 m = model.nodeMatrix(static_cast<int>(n));
        for (const ModelPrimitive& p : model.nodes()[n].primitives) {
            for (const glm::vec3& v : p.mesh->vertices()) {
                const glm::vec3 w(m * glm::vec4(v, 1.0f));
                radius = std::max(radius, std::sqrt(w.x * w.x + w.z * w.z));
            }
        }
    }
    return radius;
}

// A value in [-jitter, jitter], from one draw whatever the jitter, so the draws stay in step.
float jittered(Random& random, float jitter) {
    // With a jitter of 0.2, a draw of 0.75 gives 0.1.
    return jitter * (2.0f * random.value() - 1.0f);
}

// What a baked mesh is drawn with: the part's material with its colour taken into the vertices.
MaterialValues bakedValues(const MaterialValues& from) {
    MaterialValues values = from;
    // White, or the tint would be applied twice. Alpha stays here because append() leaves it out
    // of the vertices. Materials that differ only in red, green and blue become equal and can
    // share a mesh.
    values.colour = Colour{1.0f, 1.0f, 1.0f, from.colour.a};
    return values;
}

// The triangles of one chunk and material kind, gathered before they become a mesh.
struct BatchBuilder {
    // The first material met of this kind, borrowed from its model; it stands for the others in
    // bake().
    const Material* material = nullptr;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colours;
    std::vector<uint32_t> triangles;

    void append(const Mesh& mesh, const glm::mat4& toLocal, Colour tint) {
        // The mesh's indices count from its own first vertex: with 24 vertices already gathered,
        // its index 3 becomes 27.
        const auto base = static_cast<uint32_t>(vertices.size());
        // Keeps normals at right angles to their surface under uneven scaling, which the plain
        // matrix would not. They still change length, hence the normalize below.
        const glm::mat3 turn = glm::inverseTranspose(glm::mat3(toLocal));
        const auto positions = mesh.vertices();
        const auto meshNormals = mesh.normals();
        const auto meshUvs = mesh.uvs();
        const auto meshColours = mesh.colours();
        for (size_t i = 0; i < positions.size(); ++i) {
            vertices.emplace_back(toLocal * glm::vec4(positions[i], 1.0f));
            // Missing normals, uvs and colours get a default, so the four vertex arrays stay the
            // same length.
            const glm::vec3 n = i < meshNormals.size() ? meshNormals[i] : kUp;
            normals.push_back(glm::normalize(turn * n));
            uvs.push_back(i < meshUvs.size() ? meshUvs[i] : glm::vec2(0.0f));
            const glm::vec4 c = i < meshColours.size() ? meshColours[i] : glm::vec4(1.0f);
            colours.emplace_back(c.x * tint.r, c.y * tint.g, c.z * tint.b, c.w);
        }
        for (const uint32_t t : mesh.triangles()) {
            triangles.push_back(base + t);
        }
    }
};

} // namespace

void describeRecord(RecordBuilder<SceneryModel>& r) {
    r.named("SceneryModel")
        .field("model", &SceneryModel::model)
        .field("weight", &SceneryModel::weight)
        .bounded(0.0)
        .field("faceRoad", &SceneryModel::faceRoad);
}

void describeRecord(RecordBuilder<SceneryAvoid>& r) {
    r.named("SceneryAvoid")
        .field("path", &SceneryAvoid::path)
        .field("clearance", &SceneryAvoid::clearance)
        .bounded(0.0);
}

void ScenerySpread::describe(KindRegistry& registry) {
    registry.add<ScenerySpread>("ScenerySpread")
        .field("mode", &ScenerySpread::mode, {"Scatter", "Row"})
        .field("models", &ScenerySpread::models)
        .bounded(1.0)
        .field("paths", &ScenerySpread::paths)
        .bounded(1.0)
        .field("avoid", &ScenerySpread::avoid)
        .field("clearance", &ScenerySpread::clearance)
        .bounded(0.0)
        .field("sides", &ScenerySpread::sides, {"Both", "Left", "Right"})
        .field("seed", &ScenerySpread::seed)
        .field("scaleJitter", &ScenerySpread::scaleJitter)
        .bounded(0.0, 0.9)
        .field("yawJitter", &ScenerySpread::yawJitter)
        .bounded(0.0, 180.0)
        .field("ground", &ScenerySpread::ground)
        .field("material", &ScenerySpread::material)
        .field("count", &ScenerySpread::count)
        .bounded(0.0, kMaxInstances)
        .field("near", &ScenerySpread::near)
        .bounded(0.0)
        .field("far", &ScenerySpread::far)
        .bounded(0.0)
        .field("spacing", &ScenerySpread::spacing)
        .bounded(kLeastSpacing)
        .field("offset", &ScenerySpread::offset)
        .bounded(0.0)
        .op("rebuild", &ScenerySpread::rebuild)
        .property("placed", [](const ScenerySpread& s) { return s.placements().size(); })
        .property("triangles", [](const ScenerySpread& s) { return s.triangleCount(); });
}

// Counted from the batches' meshes at each call, three indices to a triangle. Batches destroyed
// elsewhere are skipped; a live one must still have the renderer bake() gave it.
size_t ScenerySpread::triangleCount() const {
    size_t triangles = 0;
    for (const Ref<SceneObject>& batch : batches_) {
        if (const SceneObject* o = batch.get()) {
            triangles += o->get<MeshRenderer>()->drawnMesh()->triangles().size() / 3;
        }
    }
    return triangles;
}

void ScenerySpread::onStart() {
    rebuild();
}

// [SECTION] Placing

std::string ScenerySpread::problem() const {
    // Gives the first problem as text, or an empty string. The placing code relies on a pass:
    // models is not empty, the total weight is above 0, and at least one path has length.
    if (models.empty()) {
        return "models: empty";
    }
    float totalWeight = 0.0f;
    for (size_t i = 0; i < models.size(); ++i) {
        if (!models[i].model) {
            return "models: item " + std::to_string(i) + ": model: not set";
        }
        // A negative weight counts as 0 here and wherever weights are read for a draw, so the
        // total matches what pickModel() walks through.
        totalWeight += std::max(0.0f, models[i].weight);
    }
    if (!(totalWeight > 0.0f)) {
        return "models: every weight is 0";
    }
    const bool anyPath = std::any_of(paths.begin(), paths.end(), [](const auto& p) {
        return p && p->spline().points().size() >= 2 && p->spline().length() > 0.0f;
    });
    if (!anyPath) {
        return "paths: none set with two waypoints or more";
    }
    if (mode == SceneryMode::Row && !(spacing > 0.0f)) {
        return "spacing: expected a number above 0, got " + std::to_string(spacing);
    }
    return {};
}

void ScenerySpread::rebuild() {
    // Done before the check, so fields that fail it leave no scenery from the last build.
    dropBatches();
    placed_.clear();
    if (const std::string found = problem(); !found.empty()) {
        log().warning(runtime().describe(*this) + ": " + found + "; nothing is placed");
        return;
    }
    if (ground && ground->vertexCounts() == glm::ivec2(0)) {
        // Its heights by the roads hold once it has built; it may start after this spread.
        ground->rebuild();
    }
    radii_.clear();
    float totalWeight = 0.0f;
    for (const SceneryModel& m : models) {
        // One radius per model, in the same order, since tryPlace() looks it up by model index.
        radii_.push_back(footprintRadius(*m.model));
        totalWeight += std::max(0.0f, m.weight);
    }
    sampleLines();
    // Going through 32 bits keeps a negative seed from being sign-extended: -1 seeds with
    // 4294967295.
    Random random(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
    if (mode == SceneryMode::Scatter) {
        scatter(random, totalWeight);
    } else {
        row(random, totalWeight);
    }
    bake();
}

// Turns each spline into straight pieces, so that the clearance tests need not query the spline.
// The spread's own paths keep the common clearance, and the avoided ones each have their own.
void ScenerySpread::sampleLines() {
    lines_.clear();
    const auto add = [this](const PathContainer& path, float keepClear) {
        const Spline& spline = path.spline();
        if (spline.points().empty()) {
            return;
        }
        Polyline line;
        line.clearance = std::max(0.0f, keepClear);
        // A length of 9 gives 5 pieces of 1.8. A spline of no length still gets two equal points,
        // which distanceToSegment() treats as one spot.
        const int samples =
            std::max(1, static_cast<int>(std::ceil(spline.length() / kSampleSpacing)));
        for (int s = 0; s <= samples; ++s) {
            line.points.push_back(spline.pointAt(spline.length() * static_cast<float>(s) /
                                                 static_cast<float>(samples)));
        }
        for (size_t start = 0; start < line.points.size(); start += kRunSegments) {
            // The end point is shared with the next run, so the segment joining them is not lost.
            // 17 points give runs over 0 to 8 and 8 to 16, then a last run of point 16 alone,
            // which has no segments.
            const size_t end = std::min(start + kRunSegments, line.points.size() - 1);
            // Holds the least x and z, then the greatest x and z.
            glm::vec4 box(flat(line.points[start]), flat(line.points[start]));
            for (size_t i = start; i <= end; ++i) {
                box = glm::vec4(glm::min(glm::vec2(box.x, box.y), flat(line.points[i])),
                                glm::max(glm::vec2(box.z, box.w), flat(line.points[i])));
            }
            line.runBoxes.push_back(box);
        }
        lines_.push_back(std::move(line));
    };
    for (const Ref<PathContainer>& path : paths) {
        if (path) {
            add(*path, clearance);
        }
    }
    for (const SceneryAvoid& entry : avoid) {
        if (entry.path) {
            add(*entry.path, entry.clearance);
        }
    }
}

int ScenerySpread::pickModel(Random& random, float totalWeight) const {
    float left = random.value() * totalWeight;
    for (size_t i = 0; i < models.size(); ++i) {
        const float weight = std::max(0.0f, models[i].weight);
        if (weight > 0.0f && left < weight) {
            return static_cast<int>(i);
        }
        left -= weight;
    }
    // Rounding can leave a sliver past the last weight: the last model drawn.
    for (size_t i = models.size(); i-- > 0;) {
        if (models[i].weight > 0.0f) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Gives each wanted instance a limited number of tries, each with a new spot, side, offset and
// model. An instance that finds no room is given up, and the shortfall is logged once at the end.
void ScenerySpread::scatter(Random& random, float totalWeight) {
    std::vector<const PathContainer*> along;
    float totalLength = 0.0f;
    for (const Ref<PathContainer>& path : paths) {
        if (path && path->spline().length() > 0.0f) {
            along.push_back(path.get());
            totalLength += path->spline().length();
        }
    }
    const int wanted = std::clamp(count, 0, kMaxInstances);
    // Taking the lesser and the greater lets near and far be given in either order: 30 and 10
    // still mean a band from 10 to 30.
    const float bandNear = std::max(0.0f, std::min(near, far));
    const float bandFar = std::max(0.0f, std::max(near, far));
    for (int i = 0; i < wanted; ++i) {
        for (int attempt = 0; attempt < kAttemptsPerInstance; ++attempt) {
            // One draw over the joined length of the paths, so a longer path gets more instances.
            // With paths of 30 and 10, a draw of 0.9 gives 36, which is 6 along the second.
            float at = random.value() * totalLength;
            // Stands if rounding carries the distance past the last path; problem() has made sure
            // there is one.
            const PathContainer* path = along.back();
            for (const PathContainer* p : along) {
                if (at <= p->spline().length()) {
                    path = p;
                    break;
                }
                at -= p->spline().length();
            }
            // Drawn even when the side is fixed, so that choosing one does not shift the draws
            // that follow.
            const float sideDraw = random.value();
            const float side = sides == ScenerySides::Left    ? -1.0f
                               : sides == ScenerySides::Right ? 1.0f
                               : sideDraw < 0.5f              ? -1.0f
                                                              : 1.0f;
            Candidate candidate;
            candidate.offset = bandNear + (bandFar - bandNear) * random.value();
            candidate.model = pickModel(random, totalWeight);
            glm::vec3 direction;
            path->spline().pointAndDirectionAt(std::min(at, path->spline().length()),
                                               candidate.base, direction);
            // Points from the instance back to the path: an instance on the right has the opposite
            // of right. tryPlace() moves against it to get to the spot.
            candidate.toRoad = -side * rightOf(direction);
            if (tryPlace(candidate, random, true)) {
                break;
            }
        }
    }
    if (static_cast<int>(placed_.size()) < wanted) {
        log().warning(runtime().describe(*this) + ": count: placed " +
                      std::to_string(placed_.size()) + " of " + std::to_string(wanted) +
                      "; the band has no room for more clear of the paths and of each other");
    }
}

// Places one instance at each step along every path, on each chosen side. A spot too close to a
// path is left as a gap, not moved.
void ScenerySpread::row(Random& random, float totalWeight) {
    std::vector<float> sideSigns;
    if (sides != ScenerySides::Right) {
        sideSigns.push_back(-1.0f);
    }
    if (sides != ScenerySides::Left) {
        sideSigns.push_back(1.0f);
    }
    // Held to the least spacing, so the loop advances whatever the field holds.
    const float step = std::max(spacing, kLeastSpacing);
    for (const Ref<PathContainer>& path : paths) {
        if (!path) {
            continue;
        }
        const Spline& spline = path->spline();
        for (const float side : sideSigns) {
            // Starting half a step in centres the row better on the path: a step of 10 on a length
            // of 35 gives 5, 15 and 25.
            for (float at = 0.5f * step; at < spline.length(); at += step) {
                // The limit covers all paths and sides together; what was placed before it is kept
                // and baked.
                if (static_cast<int>(placed_.size()) >= kMaxInstances) {
                    log().warning(runtime().describe(*this) + ": spacing: the row stops at " +
                                  std::to_string(kMaxInstances) + " instances");
                    return;
                }
                Candidate candidate;
                candidate.offset = std::max(0.0f, offset);
                candidate.model = pickModel(random, totalWeight);
                glm::vec3 direction;
                spline.pointAndDirectionAt(at, candidate.base, direction);
                candidate.toRoad = -side * rightOf(direction);
                // Not checked against other instances, so a tight row may let footprints overlap.
                tryPlace(candidate, random, false);
            }
        }
    }
}

// Settles a candidate's size, turn and spot, and adds it to the placements if it is clear. Both
// draws come before the tests, so each call takes two numbers whether it succeeds or not.
bool ScenerySpread::tryPlace(const Candidate& candidate, Random& random, bool spaced) {
    const float scale = 1.0f + jittered(random, std::clamp(scaleJitter, 0.0f, 0.9f));
    // The yaw that turns the model's +Z towards the road: a road lying towards +X gives 90.
    const float facing = glm::degrees(std::atan2(candidate.toRoad.x, candidate.toRoad.z));
    const float turn = random.value();
    // A turn of 0.75 with a jitter of 10 adds 5 degrees to the facing. Models that need not face
    // the road use the draw for the whole circle, here 270 degrees.
    const float yaw = models[static_cast<size_t>(candidate.model)].faceRoad
                          ? facing + std::clamp(yawJitter, 0.0f, 180.0f) * (2.0f * turn - 1.0f)
                          : 360.0f * turn;
    const float radius = radii_[static_cast<size_t>(candidate.model)] * scale;
    glm::vec3 at = candidate.base - candidate.toRoad * candidate.offset;
    if (!clearOfPaths(at, radius) || (spaced && !clearOfInstances(at, radius))) {
        return false;
    }
    // Left until the tests pass, as they ignore height and a rejected spot then costs no ground
    // lookups.
    at.y = groundHeight(at, radius);
    placed_.push_back({candidate.model, at, yaw, scale, radius});
    return true;
}

bool ScenerySpread::clearOfPaths(glm::vec3 at, float radius) const {
    const glm::vec2 p = flat(at);
    for (const Polyline& line : lines_) {
        // The clearance runs from the path's line to the footprint's edge: a clearance of 3 and a
        // radius of 2 ask for 5 from the centre. Exactly 5 passes.
        const float need = line.clearance + radius;
        if (line.points.size() == 1) {
            if (glm::length(p - flat(line.points.front())) < need) {
                return false;
            }
            continue;
        }
        for (size_t run = 0; run < line.runBoxes.size(); ++run) {
            const glm::vec4& box = line.runBoxes[run];
            // Outside the box grown by that distance, no segment of the run can be too near, so
            // the whole run is skipped.
            if (p.x < box.x - need || p.x > box.z + need || p.y < box.y - need ||
                p.y > box.w + need) {
                continue;
            }
            const size_t start = run * kRunSegments;
            const size_t end = std::min(start + kRunSegments, line.points.size() - 1);
            for (size_t i = start; i < end; ++i) {
                if (distanceToSegment(p, flat(line.points[i]), flat(line.points[i + 1])) < need) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Compares squared distances to avoid a root: radii of 2 and 3 with centres 4 apart give 16
// against 25, so the spot is refused. Each call goes through the placements so far until one is
// too near.
bool ScenerySpread::clearOfInstances(glm::vec3 at, float radius) const {
    const glm::vec2 p = flat(at);
    return std::none_of(placed_.begin(), placed_.end(), [&](const SceneryPlacement& other) {
        const glm::vec2 d = p - flat(other.position);
        const float need = radius + other.radius;
        return glm::dot(d, d) < need * need;
    });
}

// The lowest of the ground heights at the centre and at four points on the footprint's rim, so
// that on a slope the downhill side does not float. Without a ground the path's height is kept.
float ScenerySpread::groundHeight(glm::vec3 at, float radius) const {
    if (!ground) {
        return at.y;
    }
    float lowest = std::numeric_limits<float>::max();
    for (const glm::vec2 step : {glm::vec2(0, 0), glm::vec2(radius, 0), glm::vec2(-radius, 0),
                                 glm::vec2(0, radius), glm::vec2(0, -radius)}) {
        lowest = std::min(lowest, ground->heightAt(at.x + step.x, at.z + step.y));
    }
    return lowest;
}

// [SECTION] Baking

void ScenerySpread::bake() {
    // The batches are children of this object, so their vertices are stored in its space and not
    // the world's.
    const glm::mat4 toLocal = glm::inverse(transform().localToWorld());
    std::vector<MaterialValues> kinds;
    // By chunk and material kind, so the meshes come out in the same order every run.
    std::map<std::tuple<int, int, size_t>, BatchBuilder> builders;
    const auto kindOf = [&](const Material& m) {
        // One material for everything means one kind, and so one mesh per chunk.
        if (material) {
            return size_t{0};
        }
        const MaterialValues values = bakedValues(m.values());
        const auto found = std::find(kinds.begin(), kinds.end(), values);
        if (found != kinds.end()) {
            return static_cast<size_t>(found - kinds.begin());
        }
        kinds.push_back(values);
        return kinds.size() - 1;
    };
    for (const SceneryPlacement& p : placed_) {
        const Model& model = *models[static_cast<size_t>(p.model)].model;
        // Read from right to left: scale the model, turn it, move it to its world spot, then bring
        // it into this object's space.
        const glm::mat4 place = toLocal * glm::translate(glm::mat4(1.0f), p.position) *
                                glm::rotate(glm::mat4(1.0f), glm::radians(p.yaw), kUp) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(p.scale));
        // Floor and not a plain cast, which would put both sides of 0 into chunk 0: half a chunk
        // below 0 belongs to chunk -1. An instance goes whole into the chunk of its origin, and
        // each chunk's mesh has its own bounds for culling.
        const int cx = static_cast<int>(std::floor(p.position.x / kChunkSize));
        const int cz = static_cast<int>(std::floor(p.position.z / kChunkSize));
        for (size_t n = 0; n < model.nodes().size(); ++n) {
            const glm::mat4 node = place * model.nodeMatrix(static_cast<int>(n));
            for (const ModelPrimitive& primitive : model.nodes()[n].primitives) {
                BatchBuilder& builder = builders[{cx, cz, kindOf(*primitive.material)}];
                if (builder.material == nullptr) {
                    builder.material = primitive.material.get();
                }
                // The primitive's colour goes into the vertices even when the material field
                // replaces its material.
                builder.append(*primitive.mesh, node, primitive.material->colour());
            }
        }
    }
    for (auto& [key, builder] : builders) {
        SceneObject& batch = runtime().createObject("SceneryBatch", &object());
        // Cameras choose by layer, so the batches are seen by the same ones as this object.
        batch.setLayer(object().layer());
        auto& renderer = batch.add<MeshRenderer>();
        Mesh& mesh = renderer.generatedMesh();
        mesh.setVertices(builder.vertices);
        mesh.setNormals(builder.normals);
        mesh.setUvs(builder.uvs);
        mesh.setColours(builder.colours);
        mesh.setTriangles(builder.triangles);
        if (material) {
            renderer.setSharedMaterial(material);
        } else {
            Material& own = renderer.material();
            // Copied before the colour is whitened, so the model's own material keeps its colour.
            own = *builder.material;
            own.setColour(bakedValues(builder.material->values()).colour);
        }
        batches_.push_back(batch.ref());
    }
}

void ScenerySpread::dropBatches() {
    for (const Ref<SceneObject>& batch : batches_) {
        // A batch destroyed elsewhere reads as null and is passed over.
        if (SceneObject* o = batch.get()) {
            runtime().destroy(*o);
        }
    }
    // The list must be empty before bake() adds to it, or triangleCount() would go on visiting
    // dropped batches.
    batches_.clear();
}

} // namespace engine
