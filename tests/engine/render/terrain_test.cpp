// Height-field ground: hills, flattened along paths so that roads run through them, and one
// line for each field it cannot build from.

#include "engine/render/terrain.h"
#include "tests/engine/render/render_fixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using render_test::RenderFixture;

namespace {

// Builds height-field grounds in a render fixture, runs one frame so that each makes its mesh, and
// checks the vertices, normals and log lines that come out. The helpers create the scene objects;
// a test then changes fields or adds path references before the frame, because the results are
// read straight after it. The finished mesh is reached through the MeshRenderer on the Terrain's
// own object.
class TerrainTest : public testing::Test {
protected:
    PathContainer& makePath(std::vector<glm::vec3> points) {
        PathContainer& p = r.rt().createObject("Path").add<PathContainer>();
        p.points = std::move(points);
        p.rebuild();
        return p;
    }
    Terrain& makeTerrain(bool withRenderer = true) {
        SceneObject& o = r.rt().createObject("Ground");
        if (withRenderer) {
            o.add<MeshRenderer>();
        }
        Terrain& t = o.add<Terrain>();
        // At 5 m a cell, 400 m makes 80 cells and so 81 vertices a side, the counts the road test
        // expects.
        t.size = {400.0f, 400.0f};
        t.cellSize = 5.0f;
        t.hillHeight = 30.0f;
        t.hillSpacing = 60.0f;
        t.pathWidth = 10.0f;
        t.shoulder = 20.0f;
        return t;
    }
    static const Mesh& meshOf(const Terrain& t) {
        // Both pointers are used unchecked, so the object needs a MeshRenderer that has a mesh to
        // draw.
        return *t.object().get<MeshRenderer>()->drawnMesh();
    }

    RenderFixture r;
};

TEST_F(TerrainTest, HillsRiseAwayFromARoadWhoseGroundLiesAtItsHeightPastItsEnds) {
    // A road 5 m up from z -100 to z 100, in a ground 400 m square.
    Terrain& ground = makeTerrain();
    ground.paths.push_back(refTo(makePath({{0, 5, -100}, {0, 5, 100}})));
    r.f.frame();

    const Mesh& mesh = meshOf(ground);
    EXPECT_EQ(ground.vertexCounts(), glm::ivec2(81, 81));
    ASSERT_EQ(mesh.vertices().size(), 81U * 81U);
    // Two triangles a cell, three indices each.
    EXPECT_EQ(mesh.triangles().size(), 80U * 80U * 6U);
    float highest = 0.0f;
    for (const glm::vec3& v : mesh.vertices()) {
        const float fromRoad = std::abs(v.x);
        // Zero beside the road, so the distance is then just |x|; a vertex at z 130 is 30 m past
        // the end.
        const float alongPastEnds = std::max(std::abs(v.z) - 100.0f, 0.0f);
        const float distance = std::hypot(fromRoad, alongPastEnds);
        // Within the road's half width and a cell's diagonal, the ground is the road's height:
        // along it and round its ends.
        if (distance <= 5.0f + 5.0f * std::sqrt(2.0f)) {
            // The bound is about 12.07 m, so beside the road the vertices at x 0, ±5 and ±10 must
            // be level with it.
            EXPECT_FLOAT_EQ(v.y, 5.0f) << v.x << ", " << v.z;
        }
        // Far outside the 5 m half width and the 20 m shoulder put together, so hills are free to
        // rise here.
        if (distance > 60.0f) {
            highest = std::max(highest, v.y);
        }
        EXPECT_FLOAT_EQ(ground.heightAt(v.x, v.z), v.y);
    }
    EXPECT_GT(highest, 15.0f) << "hills away from the road";
    // Lit from above: the ground faces up.
    for (const glm::vec3& n : mesh.normals()) {
        ASSERT_GT(n.y, 0.0f);
    }
}

TEST_F(TerrainTest, TheSameSeedBuildsTheSameGroundAndAnotherOneOtherHills) {
    Terrain& a = makeTerrain();
    Terrain& b = makeTerrain();
    Terrain& c = makeTerrain();
    // The seed is the one field that differs; a and b keep the default.
    c.seed = 2;
    r.f.frame();
    EXPECT_TRUE(std::ranges::equal(meshOf(a).vertices(), meshOf(b).vertices()));
    EXPECT_FALSE(std::ranges::equal(meshOf(a).vertices(), meshOf(c).vertices()));
}

struct BadCase {
    const char* what;
    void (*spoil)(Terrain&);
    const char* line;
};

TEST_F(TerrainTest, AFieldItCannotBuildFromIsOneLineAndAnEmptyGround) {
    const BadCase cases[] = {
        {"no cell size", [](Terrain& t) { t.cellSize = 0.0f; },
         "cellSize: expected a number above 0"},
        {"too many cells", [](Terrain& t) { t.cellSize = 0.1f; }, "cells a side"},
        {"flat size",
         [](Terrain& t) {
             t.size = {400.0f, 0.0f};
         },
         "size: expected two numbers above 0"},
        {"no spacing", [](Terrain& t) { t.hillSpacing = 0.0f; }, "hillSpacing: expected a number"},
    };
    // The cases share one runtime and one log, and earlier grounds stay in it, so each expected
    // text must differ from the others for its count to be 1.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Terrain& t = makeTerrain();
        c.spoil(t);
        r.f.frame();
        EXPECT_EQ(r.f.logs().count(c.line), 1);
        EXPECT_TRUE(meshOf(t).vertices().empty());
        EXPECT_EQ(t.vertexCounts(), glm::ivec2(0));
    }
    // Without a renderer there is no mesh to look at, so only the log is checked.
    makeTerrain(false);
    r.f.frame();
    EXPECT_EQ(r.f.logs().count("Terrain on 'Ground': needs a MeshRenderer"), 1);
}

} // namespace
