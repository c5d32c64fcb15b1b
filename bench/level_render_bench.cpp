// Rendering figures of the shipped levels in a window, as the game plays them: "1.Gameplay" with
// each level selected (in a scratch store, as `convoy play --level N` does) and the automatic
// gunner, presser and walker playing it, at 1280x720 and a graphics quality level (Medium, 1,
// unless told: shadows on), with the frame rate uncapped. Each level is measured with the
// thermal view off, and the night levels again with it on as they open. The heavy bench scene
// (assets/scenes/bench-heavy.json, its level 1) is measured the same way.
//
// Each case skips the loading screen and the objective dialog, then measures until its time is
// up or the level has an outcome, whichever comes first: frames a second over that stretch, and
// a frame's draw calls and triangles (mean and largest; the shadow map's share apart), the
// submission's CPU time and the time inside GL. It prints a Markdown table, one row a case, with
// each row against the phone-class budget below. Not a test; see bench/README.md.
//
//   DISPLAY=:1 build/default/bench/level_render_bench [--seconds S] [--skip S] [--quality Q]
//       [--only CASE,...]
//
// CASE is a level number (its thermal-off row), `Nt` (level N with the thermal view on) or
// `heavy`. $CONVOY_ASSETS points it at other assets.

#include "app/options.h"
#include "app/scratch_store.h"
#include "app/session.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "game/combat/CameraEffect.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A mid-range phone at its native size, 60 frames a second (bench/README.md says why).
constexpr int64_t kBudgetTriangles = 150000;
constexpr int kBudgetDrawCalls = 100;
// Frames a second under the software renderer at Medium: a shipped level, the heavy bench level.
constexpr double kTargetFps = 60.0;
constexpr double kHeavyTargetFps = 30.0;
constexpr int kLevels = 10;
constexpr int kNightLevels[] = {7, 9};

struct Case {
    std::string name;
    std::string scene;
    int level = 0;
    bool thermal = false;
};

struct Settings {
    double seconds = 20.0;
    // The loading screen (7 s) and the objective dialog the presser closes.
    double skip = 9.0;
    int quality = 1;
    std::vector<std::string> only;
};

struct Figures {
    int64_t frames = 0;
    double seconds = 0.0;
    double drawCalls = 0.0;
    int maxDrawCalls = 0;
    double shadowDrawCalls = 0.0;
    double triangles = 0.0;
    int64_t maxTriangles = 0;
    double shadowTriangles = 0.0;
    double submitMs = 0.0;
    double driverMs = 0.0;
    bool outcome = false;
    // The window was closed (or the process told to stop) before the case was over.
    bool interrupted = false;

    void add(const engine::FrameTimes& t) {
        ++frames;
        drawCalls += t.drawCalls;
        maxDrawCalls = std::max(maxDrawCalls, t.drawCalls);
        shadowDrawCalls += t.shadowDrawCalls;
        triangles += static_cast<double>(t.triangles);
        maxTriangles = std::max(maxTriangles, t.triangles);
        shadowTriangles += static_cast<double>(t.shadowTriangles);
        submitMs += t.submitMs;
        driverMs += t.driverMs;
    }
    double mean(double sum) const { return frames > 0 ? sum / static_cast<double>(frames) : 0.0; }
};

fs::path assetsDir() {
    const char* dir = std::getenv("CONVOY_ASSETS");
    return dir != nullptr ? fs::path(dir) : fs::path(CONVOY_SOURCE_DIR) / "assets";
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (int level = 0; level < kLevels; ++level) {
        cases.push_back({std::to_string(level), "1.Gameplay", level, false});
    }
    for (const int level : kNightLevels) {
        cases.push_back({std::to_string(level) + "t", "1.Gameplay", level, true});
    }
    cases.push_back({"heavy", (assetsDir() / "scenes" / "bench-heavy.json").string(), 1, false});
    return cases;
}

std::vector<std::string> splitCommas(const std::string& list) {
    std::vector<std::string> names;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');) {
        names.push_back(name);
    }
    return names;
}

std::optional<Settings> parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--seconds") {
            s.seconds = std::atof(value);
        } else if (option == "--skip") {
            s.skip = std::atof(value);
        } else if (option == "--quality") {
            s.quality = std::atoi(value);
        } else if (option == "--only") {
            s.only = splitCommas(value);
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || s.seconds <= 0.0 || s.skip < 0.0 || s.quality < 0 || s.quality > 3) {
        return std::nullopt;
    }
    return s;
}

// The frame rate uncapped and the quality level held, whatever the scene's scripts ask (the
// walking level asks for 60 frames a second), and the thermal view as the case wants it once
// the level has opened (a night level opens with it on).
void holdConditions(engine::Runtime& rt, const Settings& s, const Case& c) {
    auto& device = rt.model<engine::DeviceServices>();
    if (device.targetFrameRate() != -1) {
        device.setTargetFrameRate(-1);
    }
    if (device.vSyncCount() != 0) {
        device.setVSyncCount(0);
    }
    if (device.qualityLevel() != s.quality) {
        device.setQualityLevel(s.quality);
    }
    game::GameplayScript_Handler* controller = game::GameplayScript_Handler::gsh(rt);
    // The effect's component is the view's state (the controller's isTherm is its fade).
    if (controller != nullptr && controller->CE && rt.clock().realTime() >= 1.0 &&
        controller->CE->enabled() != c.thermal) {
        controller->ThermalEffect();
    }
}

// One case in a window of its own. Empty figures, with `error` set, when it cannot run.
Figures measure(const Case& c, const Settings& s, std::string& error) {
    auto player = app::ScratchDataDir::make(error);
    if (!player) {
        return {};
    }
    app::RunOptions r;
    r.scene = c.scene;
    r.level = c.level;
    r.dataDir = player->path();
    r.autoplay = {"gunner", "dialogs", "walker"};
    const auto scratch = app::levelDataDir(r);
    if (!scratch) {
        error = "cannot make the level's scratch store";
        return {};
    }
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);
    engine::DesktopOptions options;
    options.shaderDir = assetsDir() / "shaders";
    options.unattended = "a benchmark";
    options.device.dataDir = scratch->path();
    auto platform = engine::DesktopPlatform::open(options, error);
    if (!platform) {
        return {};
    }
    Figures f;
    {
        engine::Runtime rt(kinds, {assetsDir(), r.seed});
        rt.log().setEcho(false);
        if (!platform->install(rt, error)) {
            return {};
        }
        int exitCode = 0;
        auto session = app::Session::open(rt, r, scratch->path(), exitCode);
        if (!session) {
            error = "case " + c.name + " does not start (exit " + std::to_string(exitCode) + ")";
            return {};
        }
        holdConditions(rt, s, c);
        std::optional<Clock::time_point> start;
        platform->run({s.skip + s.seconds, -1}, [&](int64_t n) {
            session->afterFrame(n);
            holdConditions(rt, s, c);
            if (game::GameplayScript_Handler::outcomes(rt).count > 0) {
                f.outcome = true;
                rt.requestQuit();
            }
            if (rt.clock().realTime() < s.skip) {
                return;
            }
            // The first frame past the skip only starts the clock, so every frame measured
            // is timed whole.
            if (start) {
                f.add(platform->frameTimes());
            } else {
                start = Clock::now();
            }
        });
        if (start) {
            f.seconds = std::chrono::duration<double>(Clock::now() - *start).count();
        }
        f.interrupted = !f.outcome && rt.clock().realTime() < s.skip + s.seconds - 0.5;
    }
    return f;
}

const char* within(bool ok) {
    return ok ? "yes" : "**no**";
}

void printHeader() {
    std::printf("| case | fps | draw calls (max) | of them shadows | triangles (max) | of them "
                "shadows | submit ms | in GL ms | fps target | within %lldk triangles, %d "
                "draws |\n",
                static_cast<long long>(kBudgetTriangles / 1000), kBudgetDrawCalls);
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
}

std::string caseLabel(const Case& c) {
    if (c.name == "heavy") {
        return "heavy bench level";
    }
    return "level " + std::to_string(c.level) + (c.thermal ? ", thermal on" : "");
}

void printRow(const Case& c, const Figures& f) {
    const double fps = f.seconds > 0.0 ? static_cast<double>(f.frames) / f.seconds : 0.0;
    const bool ok = f.maxTriangles <= kBudgetTriangles && f.maxDrawCalls <= kBudgetDrawCalls;
    // The heavy level's target is also its draw calls: under 100 a frame.
    const bool heavy = c.name == "heavy";
    const double target = heavy ? kHeavyTargetFps : kTargetFps;
    const bool met = fps >= target && (!heavy || f.maxDrawCalls < 100);
    std::printf("| %s%s | %.1f | %.1f (%d) | %.1f | %.0f (%lld) | %.0f | %.2f | %.2f | %.0f%s: %s "
                "| %s |\n",
                caseLabel(c).c_str(), f.outcome ? " (ended)" : "", fps, f.mean(f.drawCalls),
                f.maxDrawCalls, f.mean(f.shadowDrawCalls), f.mean(f.triangles),
                static_cast<long long>(f.maxTriangles), f.mean(f.shadowTriangles),
                f.mean(f.submitMs), f.mean(f.driverMs), target, heavy ? ", < 100 draws" : "",
                within(met), within(ok));
    std::fflush(stdout);
}

bool wanted(const Settings& s, const Case& c) {
    return s.only.empty() || std::find(s.only.begin(), s.only.end(), c.name) != s.only.end();
}

} // namespace

int main(int argc, char** argv) {
    const auto settings = parse(argc, argv);
    if (!settings) {
        std::fprintf(stderr, "usage: level_render_bench [--seconds S] [--skip S] [--quality 0..3] "
                             "[--only CASE,...]  (CASE: 0..9, 7t, 9t, heavy)\n");
        return 2;
    }
    printHeader();
    for (const Case& c : allCases()) {
        if (!wanted(*settings, c)) {
            continue;
        }
        std::string error;
        const Figures f = measure(c, *settings, error);
        if (!error.empty()) {
            std::printf("level_render_bench: %s\n", error.c_str());
            return 1;
        }
        if (f.interrupted) {
            std::printf("level_render_bench: stopped during case %s\n", c.name.c_str());
            return 1;
        }
        printRow(c, f);
    }
    return 0;
}
