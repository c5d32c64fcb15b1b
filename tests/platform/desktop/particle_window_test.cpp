// An explosion's particles in a window and headless: alive after the blast and shown, gone when
// the system stops. The window steps the particles through the same render model as a headless
// run, so the same rule holds in both. Needs a display (./test starts Xvfb).

#include "engine/core/log.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/render/particle_system.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/display_lock.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/small_window.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// 40 particles at once that each live 0.6 s, ahead of a camera over a black clear.
void writeBlastScene(const testing_support::TempDir& dir) {
    dir.write("build.json", R"({ "scenes": ["Blast"] })");
    dir.write("materials/Flame.json", R"({ "colour": "#ffffff", "floats": { "_Heat": 1 } })");
    dir.write("scenes/Blast.json", R"({ "objects": [
  { "id": "camera", "transform": { "position": [0, 0, -10] },
    "components": [ { "kind": "Camera", "clearColour": [0, 0, 0] } ] },
  { "id": "blast", "components": [ { "kind": "ParticleSystem", "loop": false, "duration": 0.1,
      "emissionRate": 0, "burst": 40, "startLifetime": 0.6, "startSize": 1.5, "startSpeed": 1,
      "spread": 180, "startColour": "#fff0c0ff", "endColour": "#ff600080",
      "material": "@material/Flame" } ] }
] })");
}

constexpr int kBurst = 40;
constexpr double kLifetime = 0.6;

int centreBrightness(const engine::RgbaImage& image) {
    const size_t at = (static_cast<size_t>(image.height / 2) * static_cast<size_t>(image.width) +
                       static_cast<size_t>(image.width / 2)) *
                      4;
    return image.pixels[at] + image.pixels[at + 1] + image.pixels[at + 2];
}

TEST(ParticlesHeadless, AnExplosionsParticlesLiveAfterTheBlastAndAreGoneWhenItsSystemStops) {
    const testing_support::TempDir dir;
    writeBlastScene(dir);
    render_test::RenderFixture r(dir.path());
    r.rt().loadScene("Blast");
    r.f.frame();
    const auto& blast = *r.rt().findById("blast")->get<engine::ParticleSystem>();
    r.f.advance(0.2);
    EXPECT_EQ(blast.particleCount(), kBurst);
    EXPECT_TRUE(blast.isPlaying());
    EXPECT_EQ(r.headless().draws()[0].particleSystems, 1);
    r.f.advance(kLifetime);
    EXPECT_EQ(blast.particleCount(), 0);
    EXPECT_FALSE(blast.isPlaying());
    EXPECT_EQ(r.headless().draws()[0].particleSystems, 0);
}

// A window of 320 x 180 for the scene of `dir`, and its runtime.
struct Window {
    explicit Window(const testing_support::TempDir& dir)
        : rt(withEngineKinds(kinds), {dir.path()}) {
        platform = testing_support::openSmallWindow(dir);
        std::string error;
        rt.log().setEcho(false);
        if (platform) {
            EXPECT_TRUE(platform->install(rt, error)) << error;
        }
    }
    static engine::KindRegistry& withEngineKinds(engine::KindRegistry& registry) {
        engine::registerEngineKinds(registry);
        return registry;
    }
    // Frames until `seconds` of game time have passed since `from`.
    void runUntil(double from, double seconds) {
        while (rt.clock().time() - from < seconds) {
            platform->run({-1.0, 1});
        }
    }

    testing_support::DisplayLock turn;
    [[maybe_unused]] testing_support::KeptUntilExit kept;
    engine::KindRegistry kinds;
    std::unique_ptr<engine::DesktopPlatform> platform;
    engine::Runtime rt;
    engine::LogCapture logs{rt.log()};
};

TEST(ParticleWindow, AnExplosionsParticlesShowAfterTheBlastAndAreGoneWhenItsSystemStops) {
    if (engine::displayDriver().empty()) {
        GTEST_SKIP() << "no display; ./test starts Xvfb for this, or set DISPLAY";
    }
    const testing_support::TempDir dir;
    writeBlastScene(dir);
    Window w(dir);
    ASSERT_TRUE(w.platform);
    w.rt.loadScene("Blast");
    w.platform->run({-1.0, 1});
    ASSERT_EQ(w.rt.activeSceneName(), "Blast");
    const auto& blast = *w.rt.findById("blast")->get<engine::ParticleSystem>();
    const double born = w.rt.clock().time();

    // The window's frames take the wall clock's steps: look while the burst lives.
    w.runUntil(born, 0.1);
    ASSERT_LT(w.rt.clock().time() - born, kLifetime)
        << "a frame took longer than the particles live";
    EXPECT_EQ(blast.particleCount(), kBurst);
    EXPECT_GT(centreBrightness(w.platform->screenPixels()), 300) << "the blast shows";

    w.runUntil(born, kLifetime + 0.05);
    w.platform->run({-1.0, 1});
    EXPECT_EQ(blast.particleCount(), 0);
    EXPECT_FALSE(blast.isPlaying());
    EXPECT_EQ(centreBrightness(w.platform->screenPixels()), 0) << "nothing is left of it";
    EXPECT_EQ(w.logs.count("error"), 0);
}

// In the thermal view the blast's heat shows over a pale, cold wall: brighter than the wall
// beside it, though both are near white in colour.
TEST(ParticleWindow, AnExplosionIsHotInTheThermalView) {
    if (engine::displayDriver().empty()) {
        GTEST_SKIP() << "no display; ./test starts Xvfb for this, or set DISPLAY";
    }
    const testing_support::TempDir dir;
    writeBlastScene(dir);
    dir.write("materials/Wall.json", R"({ "colour": [0.95, 0.95, 0.95], "shader": "unlit" })");
    dir.write(
        "materials/Thermal.json",
        R"({ "shader": "thermal", "passes": 2, "floats": { "_HotLight": 0, "_BlurAmount": 0 } })");
    dir.write("scenes/Blast.json", R"({ "objects": [
  { "id": "camera", "transform": { "position": [0, 0, -10] },
    "components": [ { "kind": "Camera", "clearColour": [0, 0, 0] },
                    { "kind": "ImageEffect", "material": "@material/Thermal" } ] },
  { "id": "wall", "transform": { "position": [0, 0, 4], "rotation": [-90, 0, 0], "scale": [40, 1, 40] },
    "components": [ { "kind": "MeshRenderer", "mesh": "@mesh/plane", "material": "@material/Wall" } ] },
  { "id": "blast", "components": [ { "kind": "ParticleSystem", "loop": false, "duration": 0.1,
      "emissionRate": 0, "burst": 40, "startLifetime": 5, "startSize": 1.5, "startSpeed": 0.2,
      "spread": 180, "startColour": "#fff0c0ff", "endColour": "#ff600080",
      "material": "@material/Flame" } ] }
] })");
    Window w(dir);
    ASSERT_TRUE(w.platform);
    w.rt.loadScene("Blast");
    w.platform->run({-1.0, 3});
    ASSERT_EQ(w.rt.activeSceneName(), "Blast");
    const engine::RgbaImage shot = w.platform->screenPixels();
    const int blast = centreBrightness(shot);
    const size_t beside = (static_cast<size_t>(shot.height / 2) * static_cast<size_t>(shot.width) +
                           static_cast<size_t>(shot.width / 8)) *
                          4;
    const int wall = shot.pixels[beside] + shot.pixels[beside + 1] + shot.pixels[beside + 2];
    EXPECT_GT(wall, 0) << "the wall shows, dim";
    EXPECT_GT(blast, 2 * wall) << blast << " against the wall's " << wall;
}

} // namespace
