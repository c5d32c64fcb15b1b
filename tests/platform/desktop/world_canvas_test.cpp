// Where a world canvas is drawn: a health bar a few world units wide stays a few units wide on
// the screen, placed by the camera whose picture is on top, and is not drawn from behind.

#include "engine/platform/desktop/world_canvas.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::Camera;
using engine::Canvas;
using engine::CanvasMode;
using engine::SceneObject;

constexpr glm::ivec2 kScreen{1280, 720};

struct Fixture {
    testing_support::RuntimeFixture f;

    // A camera at `position` looking down +z.
    Camera& camera(const char* name, glm::vec3 position, float depth) {
        SceneObject& o = f.rt().createObject(name);
        o.transform().setLocalPosition(position);
        auto& c = o.add<Camera>();
        c.depth = depth;
        return c;
    }

    Canvas& bar(glm::vec3 position, float scale = 1.0f) {
        SceneObject& o = f.rt().createObject("vipCanvas");
        o.transform().setLocalPosition(position);
        o.transform().setLocalScale(glm::vec3(scale));
        auto& c = o.add<Canvas>();
        c.mode = CanvasMode::World;
        return c;
    }
};

TEST(WorldCanvas, AUnitIsTheObjectsScaleInWorldUnitsAtItsDistance) {
    Fixture x;
    const Camera& eye = x.camera("eye", {0, 0, 0}, 0);
    // With a 60-degree view, 1 unit at 7.5 units away is 360 / tan(30) / 7.5 pixels of 720.
    const float pixels = 360.0f / std::tan(glm::radians(30.0f)) / 7.5f;
    const auto ahead = engine::placeWorldCanvas(x.bar({0, 0, 7.5f}), eye, kScreen);
    ASSERT_TRUE(ahead);
    EXPECT_NEAR(ahead->offset.x, 640.0f, 0.01f);
    EXPECT_NEAR(ahead->offset.y, 360.0f, 0.01f);
    EXPECT_NEAR(ahead->scale, pixels, 0.01f);
    // A canvas made small by its object's scale, and one up and to the right.
    const auto small = engine::placeWorldCanvas(x.bar({2, 1, 7.5f}, 0.01f), eye, kScreen);
    ASSERT_TRUE(small);
    EXPECT_NEAR(small->scale, pixels * 0.01f, 0.001f);
    EXPECT_NEAR(small->offset.x, 640.0f + 2.0f * pixels, 0.05f);
    EXPECT_NEAR(small->offset.y, 360.0f + pixels, 0.05f);

    EXPECT_FALSE(engine::placeWorldCanvas(x.bar({0, 0, -5}), eye, kScreen)) << "behind";
    EXPECT_FALSE(engine::placeWorldCanvas(x.bar({0, 0, 0.1f}), eye, kScreen))
        << "nearer than the near plane, where it would cover the screen";
}

TEST(WorldCanvas, IsShownByItsOwnCameraOrElseByTheLastDrawnThatSeesItsLayer) {
    Fixture x;
    Camera& gun = x.camera("gun", {0, 0, 0}, 0);
    Camera& cutscene = x.camera("cutscene", {0, 10, -10}, 1);
    Camera& overlay = x.camera("overlay", {0, 0, 0}, 2);
    overlay.cullingMask = 1 << 8;
    Canvas& canvas = x.bar({0, 0, 7.5f});
    canvas.object().setLayer(5);
    const std::vector<Camera*> all{&gun, &cutscene, &overlay};

    EXPECT_EQ(engine::cameraShowing(canvas, all), &cutscene);
    cutscene.object().setActive(false);
    EXPECT_EQ(engine::cameraShowing(canvas, all), &gun);
    overlay.cullingMask = -1;
    EXPECT_EQ(engine::cameraShowing(canvas, all), &overlay);

    canvas.camera = gun.object().ref();
    EXPECT_EQ(engine::cameraShowing(canvas, all), &gun);
    gun.setEnabled(false);
    EXPECT_EQ(engine::cameraShowing(canvas, all), nullptr) << "its own camera is off";
}

} // namespace
