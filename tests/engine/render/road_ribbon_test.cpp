// Road ribbons: a strip of a given width along a path's spline, kept in step with the path.

#include "engine/data/scene_file_loader.h"
#include "engine/render/road_ribbon.h"
#include "engine/render/terrain.h"
#include "game/kinds.h"
#include "tests/engine/render/render_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using render_test::RenderFixture;

namespace {

// Lays a road along a path in a headless runtime, runs frames and reads back the mesh that the
// road's renderer draws. makePath and makeRoad set up the two objects; the strip follows its
// fields when a frame runs, so a test sets them first, calls r.f.frame() and only then looks
// through meshOf and world. Section i owns vertices 2i (left) and 2i + 1 (right); with a shoulder,
// the verges' outer vertices follow in the same order after all the road's. The last test swaps
// the small paths for the game's own levels and holds their roads against the terrain.
class RoadRibbonTest : public testing::Test {
protected:
    PathContainer& makePath(std::vector<glm::vec3> points) {
        PathContainer& p = r.rt().createObject("Path").add<PathContainer>();
        p.points = std::move(points);
        // Setting points alone does not move the spline; rebuild() has to follow before a road can
        // see them.
        p.rebuild();
        return p;
    }
    RoadRibbon& makeRoad(PathContainer* path, float width = 6.0f) {
        SceneObject& o = r.rt().createObject("Road");
        // The ribbon shows its strip through a MeshRenderer on the same object. Without one it
        // logs a complaint and builds nothing, as a later test checks.
        o.add<MeshRenderer>();
        RoadRibbon& road = o.add<RoadRibbon>();
        // A null path leaves the reference unset, which is how tests get the "path: not set" case.
        if (path != nullptr) {
            road.path = refTo(*path);
        }
        road.width = width;
        // The spacing of 2 and the lift of 0.1 are built into the expected numbers below: a path
        // of 40 m gives 40 / 2 + 1 = 21 sections, and a path at y = 0 gives a road at y = 0.1.
        road.segmentLength = 2.0f;
        road.lift = 0.1f;
        return road;
    }
    static const Mesh& meshOf(const RoadRibbon& road) {
        // The renderer is used without a check, so the road's object must have one.
        return *road.object().get<MeshRenderer>()->drawnMesh();
    }
    // The world place of vertex `i` of the road's mesh.
    static glm::vec3 world(const RoadRibbon& road, size_t i) {
        // Vertices are held in the road object's own space, so they need its transform before they
        // can be compared with the path.
        return road.transform().transformPoint(meshOf(road).vertices()[i]);
    }
    // A right-angle turn of radius 30 between two straights.
    static std::vector<glm::vec3> turn() {
        std::vector<glm::vec3> pts{{0, 0, 0}, {0, 0, 40}};
        // Six steps of 15° around the centre (30, 0, 40). The loop starts at 1 because step 0
        // would repeat (0, 0, 40); step 6 ends at (30, 0, 70), where the second straight begins.
        for (int i = 1; i <= 6; ++i) {
            const float a = static_cast<float>(i) / 6.0f * 1.5707963f;
            pts.push_back({30.0f - 30.0f * std::cos(a), 0, 40.0f + 30.0f * std::sin(a)});
        }
        pts.push_back({90, 0, 70});
        return pts;
    }

    RenderFixture r;
};

TEST_F(RoadRibbonTest, AStraightPathGivesALevelStripOfTheWidthFacingUp) {
    RoadRibbon& road = makeRoad(&makePath({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}}));
    r.f.frame();

    const Mesh& mesh = meshOf(road);
    EXPECT_EQ(road.sections(), 21) << "40 m in sections 2 m apart";
    EXPECT_EQ(mesh.vertices().size(), 42U);
    // 21 sections leave 20 gaps, each filled by two triangles of three indices.
    EXPECT_EQ(mesh.triangles().size(), 20U * 6U);
    EXPECT_EQ(mesh.uvs().size(), mesh.vertices().size());
    for (int axis = 0; axis < 3; ++axis) {
        // Half the width of 6 lies on each side of the path, and minimum and maximum y are both
        // the lift because the strip is level.
        EXPECT_NEAR(mesh.bounds().min[axis], glm::vec3(-3, 0.1f, 0)[axis], 1e-4) << axis;
        EXPECT_NEAR(mesh.bounds().max[axis], glm::vec3(3, 0.1f, 40)[axis], 1e-4) << axis;
    }
    const auto v = mesh.vertices();
    const auto t = mesh.triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        // The cross product of two edges follows the winding order, so a positive y means the
        // triangle is seen from above.
        const glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(face.y, 0.0f) << "triangle " << i / 3;
    }
    // Texture: the road across the middle of 0..1 (the verges take the rest), along one unit per
    // width.
    EXPECT_EQ(mesh.uvs()[0], glm::vec2(RoadRibbon::kRoadU0, 0));
    EXPECT_EQ(mesh.uvs()[1], glm::vec2(RoadRibbon::kRoadU1, 0));
    // With no verges the last vertex belongs to the last section, 40 m along; at one unit per
    // width of 6 that is about 6.67.
    EXPECT_NEAR(mesh.uvs().back().y, 40.0f / 6.0f, 1e-4);
    EXPECT_FALSE(road.object().get<MeshRenderer>()->castShadows)
        << "a road would shadow itself on slopes";
}

TEST_F(RoadRibbonTest, VergesSlopeFromTheRoadsEdgesIntoTheGround) {
    // The path runs at y = 2, so with a lift of 0.1 the road lies at 2.1 and the verges' outer
    // edges at 1.9.
    RoadRibbon& road = makeRoad(&makePath({{0, 2, 0}, {0, 2, 20}}));
    road.shoulder = 1.5f;
    r.f.frame();

    const Mesh& mesh = meshOf(road);
    const size_t sections = static_cast<size_t>(road.sections());
    // Two road and two verge vertices a section. This is an ASSERT because the loop below indexes
    // up to 4 * sections - 1.
    ASSERT_EQ(mesh.vertices().size(), 4 * sections);
    EXPECT_EQ(mesh.triangles().size(), 3 * (sections - 1) * 6) << "road and two verges";
    for (size_t i = 0; i < sections; ++i) {
        const glm::vec3 left = world(road, 2 * i);
        const glm::vec3 right = world(road, 2 * i + 1);
        // The outer vertices start after all the road's: 20 m gives 11 sections, so the first
        // outer left one is vertex 22.
        const glm::vec3 outerLeft = world(road, 2 * sections + 2 * i);
        const glm::vec3 outerRight = world(road, 2 * sections + 2 * i + 1);
        EXPECT_NEAR(left.x, -3.0f, 1e-4) << i;
        // Half the width plus the shoulder: 3 + 1.5 = 4.5 from the path.
        EXPECT_NEAR(outerLeft.x, -4.5f, 1e-4) << i;
        EXPECT_NEAR(outerRight.x, 4.5f, 1e-4) << i;
        EXPECT_NEAR(right.y, 2.1f, 1e-4) << i;
        EXPECT_NEAR(outerLeft.y, 1.9f, 1e-4) << i << ": the outer edge sinks below the path";
        EXPECT_NEAR(outerRight.y, 1.9f, 1e-4) << i;
        EXPECT_EQ(mesh.uvs()[2 * sections + 2 * i].x, 0.0f);
        EXPECT_EQ(mesh.uvs()[2 * sections + 2 * i + 1].x, 1.0f);
        EXPECT_EQ(mesh.uvs()[2 * sections + 2 * i].y, mesh.uvs()[2 * i].y);
    }
    const auto v = mesh.vertices();
    const auto t = mesh.triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        const glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(face.y, 0.0f) << "triangle " << i / 3;
    }
}

TEST_F(RoadRibbonTest, ThroughATurnEachSectionIsCentredOnTheSplineAcrossItsDirection) {
    PathContainer& path = makePath(turn());
    RoadRibbon& road = makeRoad(&path, 8.0f);
    // The ribbon's own object stands elsewhere: the strip still lies on the path.
    road.transform().setPosition({100, 5, -20});
    // Turned and moved like this, the object would carry the strip off the path unless the
    // vertices were written relative to its transform.
    road.transform().setRotation(quatFromEuler({0, 90, 0}));
    r.f.frame();

    const Spline& spline = path.spline();
    // The turn needs sections between the two ends to be tested at all, and the division by
    // sections - 1 below needs at least two.
    ASSERT_GT(road.sections(), 2);
    for (int i = 0; i < road.sections(); ++i) {
        const glm::vec3 left = world(road, 2 * static_cast<size_t>(i));
        const glm::vec3 right = world(road, 2 * static_cast<size_t>(i) + 1);
        // Sections are spread evenly from the start to the very end of the spline, so their
        // spacing can differ a little from segmentLength when the length is not a multiple of it.
        const float d = spline.length() * static_cast<float>(i) / (road.sections() - 1);
        EXPECT_NEAR(glm::length(right - left), 8.0f, 1e-3) << i;
        EXPECT_NEAR(left.y, 0.1f, 1e-3) << i;
        EXPECT_NEAR(right.y, 0.1f, 1e-3) << i;
        // Taking the spline's point and the lift from the middle of the section must leave almost
        // nothing.
        EXPECT_LT(glm::length((left + right) * 0.5f - spline.pointAt(d) - glm::vec3(0, 0.1f, 0)),
                  1e-3f)
            << i;
        EXPECT_NEAR(glm::dot(right - left, spline.directionAt(d)), 0.0f, 1e-3) << i;
        // The second vertex of a section is the one on the right of travel.
        EXPECT_GT(glm::dot(glm::cross(spline.directionAt(d), right - left), glm::vec3(0, 1, 0)),
                  0.0f)
            << i;
    }
}

TEST_F(RoadRibbonTest, FollowsThePathWhenItIsRebuiltAndOtherwiseLeavesTheMeshAlone) {
    PathContainer& path = makePath({{0, 0, 0}, {0, 0, 40}});
    RoadRibbon& road = makeRoad(&path);
    r.f.frames(2);
    // Taken after the first build, so any later change of the revision means that the mesh was
    // built again.
    const uint64_t steady = meshOf(road).revision();
    r.f.frames(3);
    EXPECT_EQ(meshOf(road).revision(), steady) << "nothing changed, nothing was built";

    // Moving a waypoint alone changes nothing until the path is rebuilt, as for its movers.
    path.points[1] = {0, 0, 60};
    r.f.frame();
    EXPECT_EQ(meshOf(road).revision(), steady);
    path.rebuild();
    r.f.frame();
    EXPECT_NEAR(meshOf(road).bounds().max.z, 60.0f, 1e-4);
    // 60 m at 2 m a section: 60 / 2 + 1.
    EXPECT_EQ(road.sections(), 31);

    // Fields of the road itself need no rebuild call; the next frame picks up the new width, and
    // half of 10 is 5.
    road.width = 10.0f;
    r.f.frame();
    EXPECT_NEAR(meshOf(road).bounds().max.x, 5.0f, 1e-4);

    PathContainer& other = makePath({{0, 0, 0}, {20, 0, 0}});
    road.path = refTo(other);
    r.f.frame();
    // The new path runs along x, so max.x is now its length of 20 and no longer half the road's
    // width.
    EXPECT_NEAR(meshOf(road).bounds().max.x, 20.0f, 1e-4);
    EXPECT_EQ(road.sections(), 11);
}

TEST_F(RoadRibbonTest, ABadPathOrSizeLeavesTheRoadEmptyWithOneLineUntilFixed) {
    // One bad setting a case, with the text its log line must contain. shoulder comes last with a
    // default so that only the verge case has to give it.
    struct Case {
        const char* what;
        std::vector<glm::vec3> points;
        bool setPath;
        float width;
        float spacing;
        const char* line;
        float shoulder = 0.0f;
    };
    const std::vector<Case> cases = {
        {"no path", {}, false, 6.0f, 2.0f, "RoadRibbon on 'Road': path: not set"},
        {"one waypoint", {{0, 0, 0}}, true, 6.0f, 2.0f, "fewer than two distinct waypoints"},
        {"no width", {{0, 0, 0}, {0, 0, 9}}, true, 0.0f, 2.0f, "width: expected a number above 0"},
        {"no spacing", {{0, 0, 0}, {0, 0, 9}}, true, 6.0f, -1.0f, "segmentLength: expected"},
        {"negative verge",
         {{0, 0, 0}, {0, 0, 9}},
         true,
         6.0f,
         2.0f,
         "shoulder: expected a number of 0 or more",
         -1.0f},
    };
    for (const Case& c : cases) {
        r.f.reset();
        PathContainer& path = makePath(c.points);
        RoadRibbon& road = makeRoad(c.setPath ? &path : nullptr, c.width);
        road.segmentLength = c.spacing;
        road.shoulder = c.shoulder;
        // Three frames but one expected line: the complaint must not be repeated every frame while
        // the fault stays.
        r.f.frames(3);

        EXPECT_EQ(road.sections(), 0) << c.what;
        EXPECT_TRUE(meshOf(road).vertices().empty()) << c.what;
        EXPECT_EQ(r.f.logs().count(c.line), 1) << c.what;
    }

    // Fixed, the road appears; a path destroyed later empties it again.
    r.f.reset();
    PathContainer& path = makePath({{0, 0, 0}, {0, 0, 10}});
    // Starts without a path on purpose, which logs the first of the two lines counted at the end.
    RoadRibbon& road = makeRoad(nullptr);
    r.f.frame();
    road.path = refTo(path);
    r.f.frame();
    EXPECT_EQ(road.sections(), 6);
    r.rt().destroy(path.object());
    r.f.frames(2);
    EXPECT_EQ(road.sections(), 0);
    EXPECT_TRUE(meshOf(road).vertices().empty());
    // Once while the path was unset and once after it was destroyed: a good build in between lets
    // the same complaint be logged again.
    EXPECT_EQ(r.f.logs().count("path: not set, or its object is gone"), 2);
}

TEST_F(RoadRibbonTest, WithoutAMeshRendererItSaysWhatItNeeds) {
    SceneObject& o = r.rt().createObject("Road");
    RoadRibbon& road = o.add<RoadRibbon>();
    road.path = refTo(makePath({{0, 0, 0}, {0, 0, 10}}));
    r.f.frames(3);
    EXPECT_EQ(r.f.logs().count("RoadRibbon on 'Road': needs a MeshRenderer"), 1);

    // Adding the renderer later is enough; the next frame builds the 10 / 2 + 1 = 6 sections
    // without any other call.
    o.add<MeshRenderer>();
    r.f.frame();
    EXPECT_EQ(road.sections(), 6);
}

TEST(RoadRibbonScene, ASceneFileLaysTheRoadAlongAPathOfChildWaypoints) {
    testing_support::TempDir dir;
    dir.write("build.json", R"({"scenes": ["Road"]})");
    // The path component lists no points, so its waypoints have to come from the children W0 to
    // W2. The road names the path by object id and component kind.
    dir.write("scenes/Road.json", R"({"objects": [
        {"id": "path", "name": "Path", "components": [{"kind": "PathContainer"}], "children": [
            {"name": "W0", "transform": {"position": [0, 0, 0]}},
            {"name": "W1", "transform": {"position": [0, 0, 30]}},
            {"name": "W2", "transform": {"position": [30, 0, 60]}}]},
        {"id": "road", "name": "Road", "components": [
            {"kind": "MeshRenderer", "material": null},
            {"kind": "RoadRibbon", "path": "#path:PathContainer", "width": 7, "segmentLength": 3}]},
        {"id": "cam", "name": "Camera", "transform": {"position": [0, 40, -30], "rotation": [45, 0, 0]},
         "components": [{"kind": "Camera"}]}]})");
    // The temporary directory serves as the assets directory, so both files are written before the
    // runtime is made.
    RenderFixture r(dir.path());
    ASSERT_TRUE(r.rt().model<engine::SceneFileLoader>().loadNow("Road"));
    r.f.frame();

    auto* road = r.rt().findById("road")->get<RoadRibbon>();
    // Straight lines between the waypoints already add up to about 72 m, some 25 sections at 3 m,
    // so 10 is a loose lower bound.
    EXPECT_GT(road->sections(), 10);
    EXPECT_EQ(r.drawn(), std::vector<std::string>{"Road"});
}

} // namespace

namespace {

// The shipped levels' roads over their ground: along every road, including its ends, the road
// lies just above the ground and its verges' outer edges just below it, so no edge floats and
// none is buried deep.
TEST(ShippedRoads, LieOnTheGroundFromEndToEnd) {
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    // The scene uses the game's own component kinds, so they are registered before it is loaded.
    game::registerGameKinds(f.kinds);
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
    f.rt().findById("environment")->setActive(true);
    // All ten levels are turned on together so that a single frame builds every road and terrain
    // that is checked below.
    for (int level = 0; level < 10; ++level) {
        f.rt().findById("level" + std::to_string(level))->setActive(true);
    }
    f.frame();
    const std::vector<Terrain*> grounds = f.rt().findAll<Terrain>();
    ASSERT_FALSE(grounds.empty());
    // Finds the terrain whose rectangle holds p, half its size each way from its centre: a size of
    // 600 around 0 covers x from -300 to 300. size.y is the depth along z. The first match wins,
    // and null means that there is no ground there.
    const auto groundUnder = [&grounds](glm::vec3 p) -> const Terrain* {
        for (const Terrain* t : grounds) {
            const glm::vec3 c = t->transform().position();
            if (std::abs(p.x - c.x) < t->size.x / 2 && std::abs(p.z - c.z) < t->size.y / 2) {
                return t;
            }
        }
        return nullptr;
    };
    const std::vector<RoadRibbon*> roads = f.rt().findAll<RoadRibbon>();
    ASSERT_GE(roads.size(), 9U);
    for (const RoadRibbon* road : roads) {
        SCOPED_TRACE(road->object().path());
        const Mesh& mesh = *road->object().get<MeshRenderer>()->drawnMesh();
        const size_t roadVertices = 2 * static_cast<size_t>(road->sections());
        // Without a shoulder there would be no verge vertices, and the split into two halves below
        // would not hold.
        ASSERT_GT(road->shoulder, 0.0f);
        ASSERT_GT(roadVertices, 0U);
        ASSERT_EQ(mesh.vertices().size(), 2 * roadVertices);
        for (size_t i = 0; i < mesh.vertices().size(); ++i) {
            const glm::vec3 p = road->transform().transformPoint(mesh.vertices()[i]);
            const Terrain* ground = groundUnder(p);
            ASSERT_NE(ground, nullptr) << "vertex " << i;
            // Positive when the vertex is above the ground. Road vertices must come out above 0
            // and at most the lift, verge vertices between minus the lift and 0; with a lift of
            // 0.1 that is a band of 0.1 on each side of the surface.
            const float above = p.y - ground->heightAt(p.x, p.z);
            if (i < roadVertices) {
                EXPECT_GT(above, 0.0f) << "vertex " << i;
                EXPECT_LE(above, road->lift + 1e-3f) << "vertex " << i;
            } else {
                EXPECT_LE(above, 0.0f) << "verge vertex " << i;
                EXPECT_GE(above, -road->lift - 1e-3f) << "verge vertex " << i;
            }
        }
    }
}

} // namespace
