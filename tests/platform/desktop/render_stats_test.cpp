// The desktop renderer's counts of a frame: triangles submitted (each draw's triangles times its
// instances) and the shadow map's share of them and of the draw calls. Needs a display
// (./test starts Xvfb).

#include "engine/core/log.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/render/mesh.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "tests/support/display_lock.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/small_window.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A lit ground and `boxes` boxes of one material in a row under a camera looking down, all
// within the shadow distance of every level that has shadows.
void writeScene(const testing_support::TempDir& dir, int boxes) {
    dir.write("build.json", R"({ "scenes": ["Count"] })");
    dir.write("materials/Grass.json", R"({ "colour": [0.6, 0.6, 0.6] })");
    dir.write("materials/Car.json", R"({ "colour": [0.9, 0.1, 0.1] })");
    std::string objects = R"(
  { "id": "camera", "transform": { "position": [0, 14, 0], "rotation": [90, 0, 0] },
    "components": [ { "kind": "Camera", "clearColour": [0, 0, 0] } ] },
  { "id": "sun", "transform": { "rotation": [45, 0, 0] }, "components": [ { "kind": "Light" } ] },
  { "id": "ground", "transform": { "scale": [8, 1, 8] },
    "components": [ { "kind": "MeshRenderer", "mesh": "@mesh/plane", "material": "@material/Grass" } ] })";
    for (int i = 0; i < boxes; ++i) {
        objects += R"(,
  { "transform": { "position": [)" +
                   std::to_string(i * 2 - 2) + R"(, 2, 0] },
    "components": [ { "kind": "MeshRenderer", "mesh": "@mesh/box", "material": "@material/Car" } ] })";
    }
    dir.write("scenes/Count.json", "{ \"objects\": [" + objects + "\n] }");
}

struct Counts {
    engine::FrameTimes frame;
    int64_t planeTriangles = 0;
    int64_t boxTriangles = 0;
};

Counts drawScene(int boxes, int level) {
    const testing_support::TempDir dir;
    writeScene(dir, boxes);
    testing_support::DisplayLock turn;
    [[maybe_unused]] const testing_support::KeptUntilExit kept;
    auto platform = testing_support::openSmallWindow(dir);
    std::string error;
    if (!platform) {
        return {};
    }
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    Counts c;
    {
        engine::Runtime rt(kinds, {dir.path()});
        rt.log().setEcho(false);
        EXPECT_TRUE(platform->install(rt, error)) << error;
        EXPECT_TRUE(rt.model<engine::DeviceServices>().setQualityLevel(level));
        rt.loadScene("Count");
        platform->run({-1.0, 3});
        EXPECT_EQ(rt.activeSceneName(), "Count");
        c.frame = platform->frameTimes();
        c.planeTriangles =
            static_cast<int64_t>(rt.assets().find<engine::Mesh>("plane")->triangles().size() / 3);
        c.boxTriangles =
            static_cast<int64_t>(rt.assets().find<engine::Mesh>("box")->triangles().size() / 3);
    }
    return c;
}

TEST(RenderStats, TrianglesAreEachDrawsTrianglesTimesItsInstancesWithTheShadowMapsShareApart) {
    if (engine::displayDriver().empty()) {
        GTEST_SKIP() << "no display; ./test starts Xvfb for this, or set DISPLAY";
    }
    // Low has no shadow map; Medium draws the ground and the boxes into it once more.
    const Counts low = drawScene(3, 0);
    const Counts one = drawScene(1, 1);
    const Counts three = drawScene(3, 1);
    ASSERT_GT(three.boxTriangles, 0);

    EXPECT_EQ(low.frame.shadowTriangles, 0);
    EXPECT_EQ(low.frame.shadowDrawCalls, 0);
    EXPECT_GE(low.frame.triangles, low.planeTriangles + 3 * low.boxTriangles);

    // The shadow map holds every caster: the ground and each box.
    EXPECT_EQ(three.frame.shadowTriangles, three.planeTriangles + 3 * three.boxTriangles);
    EXPECT_EQ(three.frame.shadowDrawCalls, 2) << "one instanced draw a mesh";
    // Two more boxes of the same mesh add instances, not draws, and their triangles twice:
    // once in the picture and once in the shadow map.
    EXPECT_EQ(three.frame.drawCalls, one.frame.drawCalls);
    EXPECT_EQ(three.frame.triangles - one.frame.triangles, 2 * 2 * three.boxTriangles);
}

} // namespace
