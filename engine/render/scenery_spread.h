#pragma once
// Scenery spread along a level's roads: instances of models (buildings, trees, rocks, fences,
// poles) placed beside the paths it names, the same every run from its seed, and drawn as a few
// baked meshes rather than one renderer a part.
//
// Two modes. Scatter places `count` instances at random along the paths, on the sides asked for,
// each with its centre at a distance from the path's centre line within the band `near`..`far`,
// its model drawn by weight, turned to face the road give or take `yawJitter` degrees (or any way,
// for a model that does not face the road) and scaled by 1 give or take `scaleJitter`; a spot where
// the instance's footprint would meet one placed before is tried again elsewhere, a few times. Row
// places an instance every `spacing` along each path at `offset` from its centre line, facing the
// road: fence sections end to end, or poles.
//
// In both, no footprint (the circle about the model's origin that holds its vertices, scaled) comes
// within `clearance` of the centre line of any of the paths, nor within an `avoid` entry's own
// clearance of that entry's path (other roads, enemy tracks, water, a windmill): a spot that would
// is left empty. Instances stand on `ground` (a Terrain) at the lowest point under their
// footprint, or at the path's height beside them without one.
//
// Drawing: each instance's triangles are baked, its materials' colours turned into vertex colours,
// into one mesh for every chunk of the level (squares of kChunkSize) and every material kind met
// there (shader, texture, transparency, heat), each on a mesh renderer of a child object, so a
// level's scenery costs a few draw calls and the chunks out of view are culled. `material`, when
// set, draws every chunk with it instead (multiplied by the baked colours). Headless runs place and
// bake the same; nothing needs a GPU.

#include "engine/core/random.h"
#include "engine/path/path_container.h"
#include "engine/render/material.h"
#include "engine/render/model.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>
#include <span>
#include <string>
#include <vector>

namespace engine {

class KindRegistry;
class Terrain;

// A model of a spread, how often it is drawn against the others, and whether it turns its front
// to the road (a building) or any way at all (a tree, a rock).
struct SceneryModel {
    AssetRef<Model> model;
    float weight = 1.0f;
    bool faceRoad = true;
};

// A path to keep clear of, and by how much.
struct SceneryAvoid {
    Ref<PathContainer> path;
    float clearance = 6.0f;
};

void describeRecord(RecordBuilder<SceneryModel>& r);
void describeRecord(RecordBuilder<SceneryAvoid>& r);

enum class SceneryMode { Scatter, Row };
enum class ScenerySides { Both, Left, Right };

// One placed instance, in world space.
struct SceneryPlacement {
    // Index into the spread's models.
    int model = 0;
    glm::vec3 position{0.0f};
    // Degrees about +Y; at 0 the model's +Z points along the world's +Z.
    float yaw = 0.0f;
    float scale = 1.0f;
    // The footprint's radius, scaled.
    float radius = 0.0f;
    friend bool operator==(const SceneryPlacement&, const SceneryPlacement&) = default;
};

class ScenerySpread : public Component {
public:
    // The most instances a spread places: a file's `count` may not be larger, and a row stops
    // there.
    static constexpr int kMaxInstances = 2000;
    // The closest a row's instances stand, along the path.
    static constexpr float kLeastSpacing = 0.5f;
    // The side of the squares whose instances share a baked mesh.
    static constexpr float kChunkSize = 128.0f;

    static void describe(KindRegistry& registry);

    SceneryMode mode = SceneryMode::Scatter;
    std::vector<SceneryModel> models;
    std::vector<Ref<PathContainer>> paths;
    std::vector<SceneryAvoid> avoid;
    float clearance = 6.0f;
    ScenerySides sides = ScenerySides::Both;
    int seed = 1;
    float scaleJitter = 0.0f;
    float yawJitter = 0.0f;
    Ref<Terrain> ground;
    AssetRef<Material> material;
    // Scatter.
    int count = 40;
    float near = 12.0f;
    float far = 40.0f;
    // Row.
    float spacing = 4.0f;
    float offset = 8.0f;

    // Places and bakes again from the fields as they stand, replacing what was built before.
    void rebuild();
    std::span<const SceneryPlacement> placements() const { return placed_; }
    // The baked meshes' renderers' objects, children of this one.
    std::span<const Ref<SceneObject>> batches() const { return batches_; }
    // The baked meshes' triangles, for budgets.
    size_t triangleCount() const;

    void onStart() override;

private:
    // A path as a polyline in world space, in runs of a few segments with the box around each,
    // so a distance query skips the runs far away.
    struct Polyline {
        std::vector<glm::vec3> points;
        std::vector<glm::vec4> runBoxes; // min x, min z, max x, max z
        float clearance = 0.0f;
    };
    struct Candidate {
        int model = 0;
        glm::vec3 base{0.0f};
        glm::vec3 toRoad{0.0f};
        float offset = 0.0f;
    };

    // One line naming the field; empty when the fields can place anything.
    std::string problem() const;
    void sampleLines();
    void scatter(Random& random, float totalWeight);
    void row(Random& random, float totalWeight);
    int pickModel(Random& random, float totalWeight) const;
    // Places the candidate when its footprint keeps clear of the paths (and of the instances
    // placed before, when `spaced`); false when it does not.
    bool tryPlace(const Candidate& candidate, Random& random, bool spaced);
    bool clearOfPaths(glm::vec3 at, float radius) const;
    bool clearOfInstances(glm::vec3 at, float radius) const;
    float groundHeight(glm::vec3 at, float radius) const;
    void bake();
    void dropBatches();

    std::vector<Polyline> lines_;
    // Footprint radii of the models, unscaled.
    std::vector<float> radii_;
    std::vector<SceneryPlacement> placed_;
    std::vector<Ref<SceneObject>> batches_;
};

} // namespace engine
