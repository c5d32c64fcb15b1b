// Scenery spreads: model instances placed beside a level's paths the same every run, clear of every
// road and of each other, standing on the ground, baked into a few meshes; bad fields named by the
// reader; and the shipped scenery models' sizes.

#include "engine/data/scene_file_loader.h"
#include "engine/data/scene_reader.h"
#include "engine/physics/box_collider.h"
#include "engine/render/model.h"
#include "engine/render/scenery_spread.h"
#include "engine/render/terrain.h"
#include "engine/scene/scene_object.h"
#include "game/kinds.h"
#include "tests/engine/render/render_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace engine;
using render_test::RenderFixture;

namespace {

// A level built in code: a road running north 120 m, turning east through a bend of radius 30,
// then east 120 m more; and a side road crossing it at z = 60, which scenery keeps clear of.
class LevelFixture {
public:
    // The bend goes round the centre (30, 0, 120) in eight steps of 11.25°. Step 8 ends at (30, 0,
    // 150), from where the last waypoint is 120 m further east.
    LevelFixture() {
        std::vector<glm::vec3> road{{0, 0, 0}, {0, 0, 120}};
        for (int i = 1; i <= 8; ++i) {
            const float a = static_cast<float>(i) / 8.0f * 1.5707963f;
            road.push_back({30.0f - 30.0f * std::cos(a), 0, 120.0f + 30.0f * std::sin(a)});
        }
        road.push_back({150, 0, 150});
        // The local list of waypoints hides the member of the same name, so the member needs
        // this->.
        this->road = &path("Road", road);
        sideRoad = &path("SideRoad", {{-60, 0, 60}, {60, 0, 60}});
    }

    PathContainer& path(const std::string& name, std::vector<glm::vec3> points) {
        PathContainer& p = r.rt().createObject(name).add<PathContainer>();
        p.points = std::move(points);
        // Brings the spline in line with the new points; nearestOn and the spreads work from the
        // spline.
        p.rebuild();
        return p;
    }
    AssetRef<Model> model(const char* name) {
        // Found by name among the shipped models, which is why r is made with CONVOY_ASSETS.
        return AssetRef<Model>(r.rt().assets().find<Model>(name));
    }
    // Sets only what both modes share: the road to follow and the side road to stay 5 m clear of.
    // The caller still has to give the models and the mode's own fields before a frame runs, since
    // that is when instances are placed.
    ScenerySpread& spread(SceneryMode mode) {
        ScenerySpread& s = r.rt().createObject("Scenery").add<ScenerySpread>();
        s.mode = mode;
        s.paths = {refTo(*road)};
        s.avoid = {{refTo(*sideRoad), 5.0f}};
        return s;
    }
    ScenerySpread& scatter(int seed) {
        ScenerySpread& s = spread(SceneryMode::Scatter);
        // Each item is model, weight and whether it faces the road. The weights favour pines two
        // to one over houses and over rocks. The order matters to the tests, which take model 0 to
        // be the house.
        s.models = {
            {model("House"), 1}, {model("TreePine"), 2, false}, {model("RockRound"), 1, false}};
        s.count = 60;
        s.near = 10;
        s.far = 35;
        s.seed = seed;
        // A jitter of 0.2 allows scales from 0.8 to 1.2, and the yaw may be up to 20° off; the
        // scatter test checks both limits.
        s.scaleJitter = 0.2f;
        s.yawJitter = 20;
        return s;
    }

    RenderFixture r{CONVOY_ASSETS};
    // Both paths belong to the runtime inside r, so these pointers are good only as long as the
    // fixture lives.
    PathContainer* road = nullptr;
    PathContainer* sideRoad = nullptr;
};

// The distance starts at the largest float so that the first sample on the path always replaces
// it.
struct Nearest {
    float distance = std::numeric_limits<float>::max();
    glm::vec3 point{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// The point of the path's spline nearest `p` across the ground, found by walking it in steps
// finer than the spread's own.
Nearest nearestOn(const PathContainer& path, glm::vec3 p) {
    const Spline& s = path.spline();
    Nearest best;
    // Steps of 0.1 m put a sample within 0.05 m of the nearest point along a straight. At 5 m from
    // the road that changes the distance by only about 0.00025 m, well inside the slack the tests
    // allow.
    for (float d = 0.0f; d <= s.length(); d += 0.1f) {
        const glm::vec3 q = s.pointAt(d);
        // Height is left out, so an instance on a hill is no further from the road than its place
        // on the map says.
        const float distance = glm::length(glm::vec2(q.x - p.x, q.z - p.z));
        if (distance < best.distance) {
            best = {distance, q, s.directionAt(d)};
        }
    }
    return best;
}

// Builds a whole level, runs one frame and returns a copy of the placements; a copy is needed
// because the level and its spread are gone when the function returns.
std::vector<SceneryPlacement> placedOnce(int seed) {
    LevelFixture level;
    const ScenerySpread& spread = level.scatter(seed);
    level.r.f.frame();
    return {spread.placements().begin(), spread.placements().end()};
}

TEST(ScenerySpread, AScatterIsTheSameEveryRunFromItsSeedAndAnotherSeedMovesIt) {
    const auto first = placedOnce(7);
    // Checked first because two empty lists would also compare equal and prove nothing about the
    // seed.
    ASSERT_EQ(first.size(), 60U);
    EXPECT_EQ(placedOnce(7), first);
    EXPECT_NE(placedOnce(8), first);
}

TEST(ScenerySpread, AScatterKeepsClearOfEveryRoadAndOfItselfOnBothSidesWithinItsBand) {
    LevelFixture level;
    ScenerySpread& spread = level.scatter(7);
    level.r.f.frame();
    const auto placed = spread.placements();
    ASSERT_EQ(placed.size(), 60U) << "the band has room for every instance";

    // The spread samples the spline every 2 m; a chord of a bend of radius 30 strays 2 cm.
    constexpr float kSlack = 0.05f;
    int left = 0;
    int right = 0;
    // Collects the model indices in use, to show at the end that all three models were picked.
    std::set<int> models;
    for (size_t i = 0; i < placed.size(); ++i) {
        const SceneryPlacement& p = placed[i];
        const Nearest road = nearestOn(*level.road, p.position);
        // Measured to the instance's centre, so its own radius is added to the clearance: the
        // whole footprint stays off the road.
        EXPECT_GE(road.distance, spread.clearance + p.radius - kSlack) << "instance " << i;
        // The far limit applies to the centre alone, so a footprint may reach past it.
        EXPECT_LE(road.distance, spread.far + kSlack) << "instance " << i;
        // The 5 m is the clearance that LevelFixture::spread gives the side road.
        EXPECT_GE(nearestOn(*level.sideRoad, p.position).distance, 5.0f + p.radius - kSlack)
            << "instance " << i;
        // Compares each instance with those before it, so every pair is checked once: 60 instances
        // make 1770 pairs.
        for (size_t j = 0; j < i; ++j) {
            const glm::vec3 d = p.position - placed[j].position;
            EXPECT_GE(glm::length(glm::vec2(d.x, d.z)), p.radius + placed[j].radius - 1e-3f)
                << "instances " << j << " and " << i << " overlap";
        }
        // The sign of y tells the side of the road: with the road running along (0, 0, 1), an
        // offset of (12, 0, 0) gives 12 and one of (-12, 0, 0) gives -12.
        const float side = glm::cross(road.direction, p.position - road.point).y;
        (side > 0 ? left : right)++;
        models.insert(p.model);
        EXPECT_GE(p.scale, 0.8f - 1e-5f);
        EXPECT_LE(p.scale, 1.2f + 1e-5f);
        // On the first straight, a house's front faces the road (the line x = 0), give or take
        // 20°; trees and rocks face any way.
        if (p.model == 0 && p.position.z > 20 && p.position.z < 100) {
            const float towards = p.position.x < 0 ? 90.0f : -90.0f;
            // remainder brings the difference into -180 to 180, so a yaw of 275 against -90 counts
            // as 5° off and not 365°.
            EXPECT_LE(std::abs(std::remainder(p.yaw - towards, 360.0f)), 20.0f + 1e-3f)
                << "instance " << i;
        }
    }
    // A quarter of the 60 on each side is enough to show that both are used, without asking for an
    // even split.
    EXPECT_GE(left, 15);
    EXPECT_GE(right, 15);
    EXPECT_EQ(models.size(), 3U);
}

TEST(ScenerySpread, ARowStandsEverySpacingAtItsOffsetFacingTheRoadWithAGapAtACrossing) {
    LevelFixture level;
    // A path of its own, 100 m long with no bend, so that every expected place is a whole number.
    // The side road from the fixture still crosses it at z = 60.
    PathContainer& straight = level.path("Straight", {{0, 0, 0}, {0, 0, 100}});
    ScenerySpread& spread = level.spread(SceneryMode::Row);
    // Replaces the fixture's road, which spread() had set.
    spread.paths = {refTo(straight)};
    spread.models = {{level.model("Fence"), 1}};
    spread.spacing = 4;
    spread.offset = 8;
    level.r.f.frame();

    // Sections 4 m long centred every 4 m from z = 2; those within 5 m of the side road (z = 60)
    // with their 2 m reach (z = 54, 58, 62, 66... less than 7 from 60) are left out.
    std::set<std::pair<int, int>> expected;
    for (int side : {-8, 8}) {
        for (int z = 2; z < 100; z += 4) {
            // Of the 25 places from 2 to 98, those at 54, 58, 62 and 66 are 6 m or less from the
            // crossing and drop out, while 50 and 70 are 10 m away and stay. That leaves 21 on
            // each side.
            if (std::abs(z - 60) >= 7) {
                expected.insert({side, z});
            }
        }
    }
    std::set<std::pair<int, int>> got;
    for (const SceneryPlacement& p : spread.placements()) {
        // Rounded to whole metres so that the sets can be compared exactly; the check below holds
        // the offset itself to a millimetre.
        got.insert({static_cast<int>(std::lround(p.position.x)),
                    static_cast<int>(std::lround(p.position.z))});
        EXPECT_NEAR(std::abs(p.position.x), 8.0f, 1e-3f);
        EXPECT_NEAR(p.yaw, p.position.x < 0 ? 90.0f : -90.0f, 1e-3f) << "faces the road";
    }
    EXPECT_EQ(got, expected);
}

TEST(ScenerySpread, InstancesStandOnTheGroundAtTheLowestPointUnderThemEvenWhenItStartsLater) {
    LevelFixture level;
    ScenerySpread& spread = level.scatter(3);
    // The band is widened from 35 to 80 so that it reaches past the level ground by the road and
    // into the hills.
    spread.far = 80;
    // Made after the spread, so it starts after it: the spread has it build first.
    SceneObject& groundObject = level.r.rt().createObject("Ground");
    groundObject.add<MeshRenderer>();
    Terrain& ground = groundObject.add<Terrain>();
    ground.size = {600, 600};
    ground.hillHeight = 25;
    ground.hillSpacing = 60;
    ground.paths = {refTo(*level.road)};
    // This reference is what ties the spread to the terrain, and lets it have the ground built
    // before it reads heights.
    spread.ground = refTo(ground);
    level.r.f.frame();

    ASSERT_FALSE(spread.placements().empty());
    bool anyOnAHill = false;
    for (const SceneryPlacement& p : spread.placements()) {
        float lowest = std::numeric_limits<float>::max();
        // The centre and four points at the footprint's edge. The lowest of them counts, so that
        // no side hangs in the air: with heights of 2.0, 2.3, 1.8, 2.1 and 1.9 the instance stands
        // at 1.8.
        for (const glm::vec2 step :
             {glm::vec2(0, 0), glm::vec2(p.radius, 0), glm::vec2(-p.radius, 0),
              glm::vec2(0, p.radius), glm::vec2(0, -p.radius)}) {
            lowest =
                std::min(lowest, ground.heightAt(p.position.x + step.x, p.position.z + step.y));
        }
        EXPECT_NEAR(p.position.y, lowest, 1e-4f);
        // The road lies at y = 0. Without at least one instance well above it, the test would pass
        // on flat ground and show nothing about slopes.
        anyOnAHill = anyOnAHill || p.position.y > 1.0f;
    }
    EXPECT_TRUE(anyOnAHill) << "the band reaches the hills, so some instances stand above the road";
}

TEST(ScenerySpread, InstancesBakeIntoOneMeshAChunkWithTheirColoursAndARebuildReplacesThem) {
    LevelFixture level;
    ScenerySpread& spread = level.scatter(7);
    level.r.f.frame();

    std::set<std::pair<int, int>> chunks;
    size_t triangles = 0;
    for (const SceneryPlacement& p : spread.placements()) {
        // floor and not a plain cast: a cast would round -0.5 and 0.5 both to 0 and merge the
        // chunks on the two sides of an axis.
        chunks.insert({static_cast<int>(std::floor(p.position.x / ScenerySpread::kChunkSize)),
                       static_cast<int>(std::floor(p.position.z / ScenerySpread::kChunkSize))});
        // What the baked meshes should add up to: each placement brings all the triangles of its
        // own model.
        triangles +=
            static_cast<size_t>(spread.models[static_cast<size_t>(p.model)].model->triangleCount());
    }
    // The models' parts differ only in colour, so each chunk is one mesh: one draw call.
    ASSERT_EQ(spread.batches().size(), chunks.size());
    size_t baked = 0;
    std::set<std::tuple<float, float, float>> colours;
    for (const Ref<SceneObject>& batch : spread.batches()) {
        const auto* renderer = batch->get<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->enabled());
        const Mesh& mesh = *renderer->drawnMesh();
        baked += mesh.triangles().size() / 3;
        // One colour a vertex: models of different colours can share a mesh only because the
        // colour is stored in the vertices.
        ASSERT_EQ(mesh.colours().size(), mesh.vertices().size());
        for (const glm::vec4& c : mesh.colours()) {
            colours.insert({c.x, c.y, c.z});
        }
        // The material is plain white, as the colours come from the vertices and one material
        // serves the whole batch.
        EXPECT_EQ(renderer->drawnMaterial()->colour(), (Colour{1, 1, 1, 1}));
        EXPECT_EQ(renderer->drawnMaterial()->getFloat("_Heat"), 0.0f) << "scenery reads cold";
    }
    // Equal totals mean that no instance was lost or baked twice when they were divided among the
    // chunks.
    EXPECT_EQ(baked, triangles);
    EXPECT_GE(colours.size(), 5U) << "walls, roof, leaves, bark and rock keep their colours";

    spread.rebuild();
    level.r.f.frame();
    // Compares the children of the object with the list of batches: a mesh left over from the
    // first build would still be a child and make the numbers differ.
    EXPECT_EQ(spread.object().children().size(), spread.batches().size())
        << "the batches built before are gone";
}

TEST(ScenerySpread, FieldsSetInCodeThatPlaceNothingSayWhichInOneLine) {
    LevelFixture level;
    ScenerySpread& spread = level.scatter(1);
    // An empty model reference set from code never passes through the file reader, so the spread
    // itself has to report it.
    spread.models = {{AssetRef<Model>(), 1}};
    level.r.f.frame();
    EXPECT_TRUE(spread.placements().empty());
    // All 60 instances lack a model, yet the complaint is a single line.
    EXPECT_EQ(level.r.f.logs().count("ScenerySpread"), 1);
    EXPECT_TRUE(level.r.f.logs().contains("models: item 0: model: not set; nothing is placed"));
}

// [SECTION] Bad fields in files

struct BadField {
    // fields is JSON text put into the component as it stands; error is what must follow
    // "ScenerySpread." in the message.
    const char* fields;
    const char* error;
};

class ScenerySpreadFile : public testing::TestWithParam<BadField> {};

TEST_P(ScenerySpreadFile, ABadFieldIsOneLineNamingTheObjectAndTheField) {
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    testing_support::TempDir dir;
    // A house along the road unless the case is about the models or the paths.
    const std::string fields = GetParam().fields;
    // Gives the default text only if the case does not set that key itself, so that no key appears
    // twice. The quotes are part of the key: "path" inside an avoid item is not taken for "paths".
    const auto unless = [&fields](const char* key, const char* value) {
        return fields.find(key) == std::string::npos ? std::string(value) : std::string();
    };
    // Each default ends in a comma and the case's own fields come last, so the object is valid
    // JSON with either, both or none of the defaults.
    const std::string spread =
        R"({ "kind": "ScenerySpread", )" +
        unless("\"paths\"", R"("paths": ["#road:PathContainer"], )") +
        unless("\"models\"", R"("models": [{ "model": "@model/House" }], )") + fields + " }";
    // Scenery is nested under Level, so the message has to give the path Level/Scenery and not
    // just the object's name.
    const auto file = dir.write("Case.json", R"({ "objects": [
      { "id": "level", "name": "Level", "children": [
        { "id": "road", "name": "Road",
          "components": [{ "kind": "PathContainer", "points": [[0, 0, 0], [0, 0, 50]] }] },
        { "name": "Scenery", "components": [ )" + spread +
                                                 R"( ] } ] } ] })");
    std::vector<std::string> errors;
    // One bad field is enough for the whole file to be refused: the reader returns null and puts
    // the reason in errors.
    EXPECT_EQ(readSceneFile(file, "Case", f.rt().kinds(), f.rt().assets(), errors), nullptr);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_NE(errors[0].find(file.string() + ":"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::string("Level/Scenery: ScenerySpread.") + GetParam().error),
              std::string::npos)
        << errors[0];
}

// Each case breaks one rule of one field, and the message must name the field, the rule and in
// most cases the value. Items are counted from 0, so in the second case the good House is item 0
// and Castle is item 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScenerySpreadFile,
    testing::Values(
        BadField{
            R"("mode": "Scatter", "models": [])",
            "models: expected a list of a SceneryModel {model, weight, faceRoad}, 1 or more items, "
            "got "
            "0 items"},
        BadField{R"("models": [{ "model": "@model/House" }, { "model": "@model/Castle" }])",
                 "models: item 1: model: no model asset \"Castle\""},
        BadField{R"("models": [{ "model": "@model/House", "weight": -1 }])",
                 "models: item 0: weight: expected a number 0 or more, got -1"},
        BadField{R"("near": -2)", "near: expected a number 0 or more, got -2"},
        BadField{R"("count": 5000)", "count: expected an integer from 0 to 2000, got 5000"},
        BadField{R"("scaleJitter": 1.5)", "scaleJitter: expected a number from 0 to 0.9, got 1.5"},
        BadField{R"("spacing": 0)", "spacing: expected a number 0.5 or more, got 0"},
        BadField{R"("paths": [])", "paths: expected a list of a component reference"},
        BadField{R"("avoid": [{ "path": "#road:PathContainer", "clearance": -1 }])",
                 "avoid: item 0: clearance: expected a number 0 or more, got -1"}),
    [](const testing::TestParamInfo<BadField>& info) {
        // Test names may hold only letters, digits and underscores, so the cases go by number,
        // Case0 to Case8, and not by their JSON.
        return "Case" + std::to_string(info.index);
    });

// [SECTION] The shipped scenery models

struct ShippedScenery {
    const char* name;
    // Height of the top above the ground, in metres, and the footprint's radius at most.
    float lowest;
    float highest;
    float widest;
    // The most triangles the model may have.
    int budget;
};

class ShippedSceneryModel : public testing::TestWithParam<ShippedScenery> {};

// Each stands on its origin (a rock or a trunk sunk a little, nothing floating), at a size that
// fits its kind, within its triangle budget.
TEST_P(ShippedSceneryModel, StandsOnItsOriginAtItsSizeWithinItsBudget) {
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    const ShippedScenery& c = GetParam();
    const Model* model = f.rt().assets().find<Model>(c.name);
    ASSERT_NE(model, nullptr);
    // min.y must lie between -0.5 and 0: above 0 the model would float, and below -0.5 it would be
    // sunk too deep.
    const Bounds& b = model->bounds();
    EXPECT_LE(b.min.y, 0.0f) << "touches the ground";
    EXPECT_GE(b.min.y, -0.5f) << "not sunk deeper than a rock";
    EXPECT_GE(b.max.y, c.lowest);
    EXPECT_LE(b.max.y, c.highest);
    float widest = 0.0f;
    // Measured from the vertices because the corner of the bounding box overstates round shapes: a
    // tower of radius 3 has its box corner at about 4.24.
    for (size_t n = 0; n < model->nodes().size(); ++n) {
        const glm::mat4 m = model->nodeMatrix(static_cast<int>(n));
        for (const ModelPrimitive& p : model->nodes()[n].primitives) {
            for (const glm::vec3& v : p.mesh->vertices()) {
                // The node's matrix moves the vertex into the model's space; the w of 1 makes the
                // node's translation count.
                const glm::vec3 w(m * glm::vec4(v, 1.0f));
                widest = std::max(widest, glm::length(glm::vec2(w.x, w.z)));
            }
        }
    }
    EXPECT_LE(widest, c.widest);
    EXPECT_LE(model->triangleCount(), c.budget);
    // The whole model is one node that carries the model's own name.
    EXPECT_EQ(model->nodes().size(), 1U);
    EXPECT_EQ(model->nodes()[0].name, c.name);
}

INSTANTIATE_TEST_SUITE_P(Models, ShippedSceneryModel,
                         testing::Values(ShippedScenery{"House", 4.5f, 6.0f, 6.0f, 300},
                                         ShippedScenery{"Shop", 4.0f, 6.0f, 7.5f, 300},
                                         ShippedScenery{"Flats", 6.5f, 8.0f, 8.5f, 400},
                                         ShippedScenery{"Barn", 7.0f, 10.0f, 9.5f, 300},
                                         ShippedScenery{"WaterTower", 12.0f, 16.0f, 3.5f, 300},
                                         ShippedScenery{"Silo", 12.0f, 15.0f, 3.5f, 300},
                                         ShippedScenery{"TreeBroadleaf", 5.0f, 8.0f, 3.5f, 150},
                                         ShippedScenery{"TreePine", 6.0f, 9.0f, 2.5f, 150},
                                         ShippedScenery{"RockRound", 0.8f, 2.0f, 2.6f, 60},
                                         ShippedScenery{"RockFlat", 0.5f, 1.5f, 3.0f, 60},
                                         ShippedScenery{"Fence", 1.0f, 1.5f, 2.1f, 60},
                                         ShippedScenery{"Pole", 7.0f, 9.0f, 1.0f, 80},
                                         ShippedScenery{"CheckpointGate", 7.0f, 10.0f, 8.5f, 400}),
                         [](const testing::TestParamInfo<ShippedScenery>& info) {
                             // The model's name becomes the test's name, so each may appear only
                             // once in the list and must be plain letters and digits.
                             return info.param.name;
                         });

TEST(ShippedSceneryModels, FenceSectionsMeetEndToEndAndTheGateLeavesTheRoadOpen) {
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    const Bounds& fence = f.rt().assets().find<Model>("Fence")->bounds();
    // Sections centred 4 m apart meet only if each is 4 m long, which is the spacing the row test
    // above uses.
    EXPECT_NEAR(fence.max.x - fence.min.x, 4.0f, 0.1f) << "a row at a spacing of 4 joins up";
    // Thin along z, so the fence's length runs along its x axis.
    EXPECT_LE(fence.max.z - fence.min.z, 0.3f);

    // Below its beam the gate has nothing within 5.5 of the road's centre: a 9 m road and its
    // cars pass through.
    const Model& gate = *f.rt().assets().find<Model>("CheckpointGate");
    float beam = std::numeric_limits<float>::max();
    for (size_t n = 0; n < gate.nodes().size(); ++n) {
        const glm::mat4 m = gate.nodeMatrix(static_cast<int>(n));
        for (const ModelPrimitive& p : gate.nodes()[n].primitives) {
            for (const glm::vec3& v : p.mesh->vertices()) {
                const glm::vec3 w(m * glm::vec4(v, 1.0f));
                // Half of a 9 m road is 4.5, so 5.5 leaves another metre on each side. Posts
                // further out are ignored, and the lowest vertex within that width is the
                // underside of the beam.
                if (std::abs(w.x) < 5.5f) {
                    beam = std::min(beam, w.y);
                }
            }
        }
    }
    EXPECT_GE(beam, 5.0f) << "the lowest point above the road";
}

// [SECTION] The gameplay scene's scenery

// Every spread of every level places all it was asked for, and nothing stands on a road or an
// enemy's track of its level (each a path near the ground: the road, 9 m wide, and the enemies'
// tracks, cars 2.2 m wide), nor on a solid thing of the level (a practice target, a wall).
TEST(GameplayScenery, EveryLevelsScenerySitsClearOfItsRoadsTracksAndSolids) {
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    // Comes before loading, as the scene file uses kinds that the game itself defines.
    game::registerGameKinds(f.kinds);
    ASSERT_TRUE(f.rt().model<SceneFileLoader>().loadNow("1.Gameplay"));
    std::vector<ScenerySpread*> spreads;
    for (SceneObject* root : f.rt().activeScene().roots()) {
        root->getAllInChildren(spreads, true);
    }
    // Three spreads in each of nine levels.
    ASSERT_GE(spreads.size(), 27U) << "a scatter, a fence row and a pole row in every driven level";
    for (ScenerySpread* spread : spreads) {
        // No level is turned on and no frame is run here, so each spread is made to place its
        // instances by hand.
        spread->rebuild();
        const std::string where = spread->object().path();
        // Only a scatter has a number to reach. A row's number follows from the path's length and
        // the gaps at crossings, so it only has to be more than none.
        if (spread->mode == SceneryMode::Scatter) {
            EXPECT_EQ(static_cast<int>(spread->placements().size()), spread->count) << where;
        } else {
            EXPECT_FALSE(spread->placements().empty()) << where;
        }
        // Climbs to the topmost parent, which is the level, so that a spread is checked against
        // the paths and solids of its own level and no other.
        SceneObject* level = &spread->object();
        while (level->parent() != nullptr) {
            level = level->parent();
        }
        std::vector<PathContainer*> paths;
        level->getAllInChildren(paths, true);
        std::vector<BoxCollider*> solids;
        level->getAllInChildren(solids, true);
        // The level's first child is taken to be its road. Putting another object before it in the
        // scene would hold the road to the narrower limit of a track.
        const PathContainer* road = level->child(0)->get<PathContainer>();
        for (const SceneryPlacement& p : spread->placements()) {
            for (const PathContainer* path : paths) {
                // Only the first waypoint is looked at: a path that starts more than 2 m up
                // belongs to something that flies, and scenery may stand beneath it.
                if (path->spline().points().front().y > 2.0f) {
                    continue; // a helicopter's
                }
                // Half the width of what runs there: 9 / 2 = 4.5 for the road and 2.2 / 2 = 1.1
                // for a car's track.
                const float keep = path == road ? 4.5f : 1.1f;
                EXPECT_GE(nearestOn(*path, p.position).distance, keep + p.radius)
                    << where << " at " << p.position.x << ", " << p.position.z << " on "
                    << path->object().path();
            }
            for (const BoxCollider* solid : solids) {
                // A trigger blocks nothing, so scenery may stand inside one.
                if (solid->isTrigger) {
                    continue;
                }
                const glm::vec3 at = solid->transform().position();
                // Measured across the ground from the box's centre, with 1 m allowed for the box:
                // an instance of radius 2 has to be at least 3 m away.
                EXPECT_GE(glm::length(glm::vec2(at.x - p.position.x, at.z - p.position.z)),
                          p.radius + 1.0f)
                    << where << " on " << solid->object().path();
            }
        }
    }
    // Checked once after all the rebuilds, so a complaint from any spread of any level fails the
    // test.
    EXPECT_FALSE(f.logs().contains("ScenerySpread")) << "no spread ran short of room";
}

} // namespace
