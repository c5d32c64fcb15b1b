// The desktop renderer's light, drawn in a window and read back: the sun's shadow per graphics
// quality level, and heat in the thermal view. Needs a display (./test starts Xvfb).

#include "engine/core/log.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "tests/support/display_lock.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/small_window.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The sun comes down at 45 degrees, so the box's shadow reaches well past its edge.
void writeShadowScene(const testing_support::TempDir& dir) {
    dir.write("build.json", R"({ "scenes": ["Shade"] })");
    dir.write("materials/Grass.json", R"({ "colour": [0.6, 0.6, 0.6] })");
    dir.write("materials/Car.json", R"({ "colour": [0.9, 0.1, 0.1], "shader": "unlit" })");
    dir.write("scenes/Shade.json", R"({ "objects": [
  { "id": "camera", "transform": { "position": [0, 14, 0], "rotation": [90, 0, 0] },
    "components": [ { "kind": "Camera", "clearColour": [0, 0, 0] } ] },
  { "id": "sun", "transform": { "rotation": [45, 0, 0] }, "components": [ { "kind": "Light" } ] },
  { "id": "ground", "transform": { "scale": [8, 1, 8] },
    "components": [ { "kind": "MeshRenderer", "mesh": "@mesh/plane", "material": "@material/Grass" } ] },
  { "id": "car", "transform": { "position": [0, 2, 0], "scale": [3, 1, 3] },
    "components": [ { "kind": "MeshRenderer", "mesh": "@mesh/box", "material": "@material/Car" } ] }
] })");
}

// The green of the ground a fifth of the screen's height above and below its centre, where the
// box, less than a quarter of the height about the centre, hides none of it: the sun's side
// and the shadow's side.
struct GroundLight {
    int sunSide = 0;
    int shadowSide = 0;
};

GroundLight groundLight(const engine::RgbaImage& image) {
    const auto green = [&image](int y) {
        return image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                             static_cast<size_t>(image.width / 2)) *
                                4 +
                            1];
    };
    const int offset = image.height / 5;
    return {green(image.height / 2 + offset), green(image.height / 2 - offset)};
}

// A window showing scene "Shade" of `dir` at quality level `level` after a few frames.
engine::RgbaImage drawScene(const testing_support::TempDir& dir, int level) {
    testing_support::DisplayLock turn;
    [[maybe_unused]] const testing_support::KeptUntilExit kept;
    auto platform = testing_support::openSmallWindow(dir);
    std::string error;
    if (!platform) {
        return {};
    }
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    engine::Runtime rt(kinds, {dir.path()});
    rt.log().setEcho(false);
    engine::LogCapture logs(rt.log());
    EXPECT_TRUE(platform->install(rt, error)) << error;
    EXPECT_TRUE(rt.model<engine::DeviceServices>().setQualityLevel(level));
    rt.loadScene("Shade");
    platform->run({-1.0, 3});
    EXPECT_EQ(rt.activeSceneName(), "Shade");
    EXPECT_EQ(logs.count("error"), 0);
    return platform->screenPixels();
}

struct LevelCase {
    int level;
    bool shadows;
};

TEST(WorldLight, TheGroundBesideACarIsDarkerWhereItsShadowFallsOnlyAtLevelsWithShadows) {
    if (engine::displayDriver().empty()) {
        GTEST_SKIP() << "no display; ./test starts Xvfb for this, or set DISPLAY";
    }
    // Low: no shadows, drawn at three quarters of the screen; Medium: shadows; Ultra: shadows
    // through a multisampled picture.
    for (const LevelCase c : {LevelCase{0, false}, LevelCase{1, true}, LevelCase{3, true}}) {
        SCOPED_TRACE(engine::DeviceServices::qualityPreset(c.level).name);
        const testing_support::TempDir dir;
        writeShadowScene(dir);
        const engine::RgbaImage shot = drawScene(dir, c.level);
        ASSERT_EQ(shot.width, 320);
        const GroundLight g = groundLight(shot);
        ASSERT_GT(g.sunSide, 120) << "the ground shows, lit";
        if (c.shadows) {
            EXPECT_LT(g.shadowSide * 10, g.sunSide * 6) << g.shadowSide << " against " << g.sunSide;
        } else {
            EXPECT_EQ(g.shadowSide, g.sunSide);
        }
    }
}

// Hills under a low sun, seen from above: with nothing standing on them, the ground at a level
// with shadows shows as it does at one without, with no bands of the ground's own shadow (acne).
TEST(WorldLight, SunlitHillsShowNoShadowOfTheirOwn) {
    if (engine::displayDriver().empty()) {
        GTEST_SKIP() << "no display; ./test starts Xvfb for this, or set DISPLAY";
    }
    const testing_support::TempDir dir;
    dir.write("build.json", R"({ "scenes": ["Shade"] })");
    dir.write("materials/Grass.json", R"({ "colour": [0.6, 0.6, 0.6] })");
    dir.write("scenes/Shade.json", R"({ "objects": [
  { "id": "camera", "transform": { "position": [0, 60, 0], "rotation": [90, 0, 0] },
    "components": [ { "kind": "Camera", "clearColour": [0, 0, 0], "farClip": 200 } ] },
  { "id": "sun", "transform": { "rotation": [25, 30, 0] }, "components": [ { "kind": "Light" } ] },
  { "id": "ground", "components": [
    { "kind": "MeshRenderer", "material": "@material/Grass" },
    { "kind": "Terrain", "size": [200, 200], "cellSize": 4, "hillHeight": 14, "hillSpacing": 50 } ] }
] })");
    const auto meanGreen = [](const engine::RgbaImage& image) {
        double sum = 0;
        int count = 0;
        for (int y = image.height / 4; y < 3 * image.height / 4; ++y) {
            for (int x = image.width / 4; x < 3 * image.width / 4; ++x) {
                sum += image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                                     static_cast<size_t>(x)) *
                                        4 +
                                    1];
                ++count;
            }
        }
        return sum / count;
    };
    const double withoutShadows = meanGreen(drawScene(dir, 0));
    const double withShadows = meanGreen(drawScene(dir, 1));
    ASSERT_GT(withoutShadows, 60.0) << "the hills show, lit";
    EXPECT_NEAR(withShadows, withoutShadows, 0.03 * withoutShadows);
}

int brightness(const engine::RgbaImage& image, int x, int y) {
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return image.pixels[at] + image.pixels[at + 1] + image.pixels[at + 2];
}

TEST(WorldLight, InTheThermalViewADarkCarIsHotAndThePaleGroundAndSkyAreCold) {
    if (engine::displayDriver().empty()) {
        GTEST_SKIP() << "no display; ./test starts Xvfb for this, or set DISPLAY";
    }
    const testing_support::TempDir dir;
    dir.write("build.json", R"({ "scenes": ["Shade"] })");
    dir.write("materials/Grass.json", R"({ "colour": [0.7, 0.8, 0.6] })");
    dir.write("materials/Car.json",
              R"({ "colour": [0.06, 0.06, 0.06], "floats": { "_Heat": 0.9 } })");
    dir.write(
        "materials/Thermal.json",
        R"({ "shader": "thermal", "passes": 2, "floats": { "_HotLight": 0, "_BlurAmount": 0 } })");
    dir.write("scenes/Shade.json", R"({ "objects": [
  { "id": "camera", "transform": { "position": [0, 3, -10], "rotation": [10, 0, 0] },
    "components": [ { "kind": "Camera" }, { "kind": "ImageEffect", "material": "@material/Thermal" } ] },
  { "id": "sky", "components": [ { "kind": "Sky" } ] },
  { "id": "ground", "transform": { "scale": [20, 1, 20] },
    "components": [ { "kind": "MeshRenderer", "mesh": "@mesh/plane", "material": "@material/Grass" } ] },
  { "id": "car", "transform": { "position": [0, 1, 0], "scale": [3, 2, 3] },
    "components": [ { "kind": "MeshRenderer", "mesh": "@mesh/box", "material": "@material/Car" } ] }
] })");
    const engine::RgbaImage shot = drawScene(dir, 1);
    ASSERT_EQ(shot.width, 320);
    const int car = brightness(shot, 160, 95);
    const int sky = brightness(shot, 160, 10);
    const int ground = brightness(shot, 160, 170);
    EXPECT_GT(car, 2 * sky) << car << " against the sky's " << sky;
    EXPECT_GT(car, 2 * ground) << car << " against the ground's " << ground;
    // Nowhere on the ground, in front of the car: no row of an opaque face reads hot.
    int hottestGround = 0;
    for (int y = 150; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            hottestGround = std::max(hottestGround, brightness(shot, x, y));
        }
    }
    EXPECT_LT(3 * hottestGround, 2 * car) << hottestGround << " against the car's " << car;
}

} // namespace
