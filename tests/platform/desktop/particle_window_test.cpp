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

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// SDL and the GL driver keep some memory until the process ends; see window_focus_test.cpp.
struct KeptUntilExit {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler disabler;
#endif
};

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

TEST(ParticleWindow, AnExplosionsParticlesShowAfterTheBlastAndAreGoneWhenItsSystemStops) {
    if (engine::displayDriver().empty()) {
        GTEST_SKIP() << "no display; ./test starts Xvfb for this, or set DISPLAY";
    }
    const testing_support::TempDir dir;
    writeBlastScene(dir);
    testing_support::DisplayLock turn;
    [[maybe_unused]] const KeptUntilExit kept;
    engine::DesktopOptions options;
    options.width = 320;
    options.height = 180;
    options.shaderDir = std::filesystem::path(CONVOY_ASSETS) / "shaders";
    options.device.dataDir = dir.path() / "data";
    options.unattended = "a test";
    std::string error;
    auto platform = engine::DesktopPlatform::open(options, error);
    ASSERT_TRUE(platform) << error;
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    engine::Runtime rt(kinds, {dir.path()});
    rt.log().setEcho(false);
    engine::LogCapture logs(rt.log());
    ASSERT_TRUE(platform->install(rt, error)) << error;
    rt.loadScene("Blast");
    platform->run({-1.0, 1});
    ASSERT_EQ(rt.activeSceneName(), "Blast");
    const auto& blast = *rt.findById("blast")->get<engine::ParticleSystem>();
    const double born = rt.clock().time();

    // The window's frames take the wall clock's steps: look while the burst lives.
    while (rt.clock().time() - born < 0.1) {
        platform->run({-1.0, 1});
    }
    const double looked = rt.clock().time() - born;
    ASSERT_LT(looked, kLifetime) << "a frame took longer than the particles live";
    EXPECT_EQ(blast.particleCount(), kBurst);
    EXPECT_GT(centreBrightness(platform->screenPixels()), 300) << "the blast shows";

    while (rt.clock().time() - born <= kLifetime + 0.05) {
        platform->run({-1.0, 1});
    }
    platform->run({-1.0, 1});
    EXPECT_EQ(blast.particleCount(), 0);
    EXPECT_FALSE(blast.isPlaying());
    EXPECT_EQ(centreBrightness(platform->screenPixels()), 0) << "nothing is left of it";
    EXPECT_EQ(logs.count("error"), 0);
}

} // namespace
