// Road ribbons and image effects placed by scene files, in the headless runtime.

#include "engine/path/path_container.h"
#include "engine/render/image_effect.h"
#include "engine/render/road_ribbon.h"
#include "tests/engine/render/render_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using testing_support::TempDir;

class SceneRenderTest : public testing::Test {
protected:
    TempDir dir;
    render_test::RenderFixture r{dir.path()};

    void load(const std::string& objects) {
        const auto file = dir.write("scenes/Test.json", "{ \"objects\": [" + objects + "] }");
        ASSERT_TRUE(r.rt().loadSceneFileNow(file));
        r.f.frames(2);
    }
};

TEST_F(SceneRenderTest, ARibbonFollowsThePathAtItsWidthInTheObjectsOwnSpace) {
    load(R"({ "id": "path", "components": [ { "kind": "PathContainer",
               "points": [[0, 0, 0], [0, 0, 10], [0, 0, 20]] } ] },
            { "id": "road", "transform": { "position": [5, 1, 0] }, "components": [
               { "kind": "MeshRenderer" },
               { "kind": "RoadRibbon", "path": "#path:PathContainer", "width": 6,
                 "height": 0.5, "spacing": 2 } ] })");
    const auto* renderer = r.rt().findById("road")->get<MeshRenderer>();
    ASSERT_TRUE(renderer->hasGeneratedMesh());
    const Mesh& mesh = *renderer->drawnMesh();
    // 20 units at one section every 2: 11 sections of two vertices, two triangles between each.
    ASSERT_EQ(mesh.vertices().size(), 22U);
    EXPECT_EQ(mesh.triangles().size(), 10U * 6U);
    // World x is -3..3 round the path; the object stands at x 5, y 1.
    EXPECT_FLOAT_EQ(mesh.bounds().min.x, -8.0f);
    EXPECT_FLOAT_EQ(mesh.bounds().max.x, -2.0f);
    EXPECT_FLOAT_EQ(mesh.bounds().min.y, -0.5f);
    EXPECT_NEAR(mesh.bounds().max.z, 20.0f, 1e-4f);
    for (const glm::vec3& n : mesh.normals()) {
        EXPECT_NEAR(n.y, 1.0f, 1e-4f) << "the road faces up";
    }
    ASSERT_EQ(r.headless().draws().size(), 0U) << "no camera in this scene";
}

TEST_F(SceneRenderTest, ARibbonWithoutARendererOrPathSaysWhichAndDrawsNothing) {
    load(
        R"({ "id": "path", "components": [ { "kind": "PathContainer", "points": [[0, 0, 0], [0, 0, 5]] } ] },
            { "id": "lonely", "components": [ { "kind": "RoadRibbon", "path": "#path:PathContainer" } ] },
            { "id": "pathless", "components": [ { "kind": "MeshRenderer" }, { "kind": "RoadRibbon" } ] })");
    EXPECT_TRUE(r.f.logs().contains("needs a MeshRenderer on the same object"));
    EXPECT_TRUE(r.f.logs().contains("field 'path' names no path container"));
    EXPECT_FALSE(r.rt().findById("pathless")->get<MeshRenderer>()->hasGeneratedMesh());
}

TEST_F(SceneRenderTest, AnImageEffectRunsEveryPassOfItsMaterialInOrderIntoTheScreen) {
    dir.write("materials/Thermal.json", R"({ "shader": "thermal", "passes": 2 })");
    dir.write("materials/Tint.json", R"({ "shader": "tint" })");
    load(R"({ "id": "cam", "components": [ { "kind": "Camera" },
               { "kind": "ImageEffect", "material": "@material/Thermal" } ] })");
    const int screen = r.render().screen().id();
    auto blits = r.headless().blits();
    ASSERT_EQ(blits.size(), 2U);
    EXPECT_EQ(blits[0].source, r.headless().draws()[0].target);
    EXPECT_EQ(blits[0].pass, 0);
    EXPECT_EQ(blits[1].source, blits[0].destination);
    EXPECT_EQ(blits[1].destination, screen);
    EXPECT_EQ(blits[1].pass, 1);
    EXPECT_EQ(r.render().textureCount(), 1U);

    auto* effect = r.rt().findById("cam")->get<ImageEffect>();
    effect->material = AssetRef<Material>(r.rt().assets().find<Material>("Tint"));
    r.f.frame();
    blits = r.headless().blits();
    ASSERT_EQ(blits.size(), 1U);
    EXPECT_EQ(blits[0].material, "Tint");
    EXPECT_EQ(blits[0].destination, screen);

    effect->material = {};
    r.f.frame();
    ASSERT_EQ(r.headless().blits().size(), 1U);
    EXPECT_EQ(r.headless().blits()[0].material, "") << "a plain copy";

    r.rt().destroy(effect->object());
    r.f.frame();
    EXPECT_EQ(r.render().textureCount(), 0U);
}

} // namespace
