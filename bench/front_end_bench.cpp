// The front end's two waits a player feels: launch to the splash's first frame, and the load from
// the level-selection click to the gameplay scene's first frame.
//
// `launch`: the built `convoy` started as a player starts it, `convoy run --headless --frames 1
// --stats`, timed by the process itself from `main` to the end of its first frame (`launch_ms`):
// on a fresh data directory (a first start: the stores are made, the consent panel is up), then
// again on the same one (a later start).
//
// `load`: in this process, the shipped game from the main menu (consent stored), played by the
// menus autoplayer to level selection; there the bench clicks the highest open level's button
// itself and times from that click to the end of the first frame of "1.Gameplay", the background
// load's frames included. It also counts those frames: in a window each takes at least 1/60 s.
//
// Run: build/default/bench/front_end_bench [rounds] (default 15), on the source tree's assets or
// $CONVOY_ASSETS, starting the built `convoy` or $CONVOY_BINARY. One line a case: min / median /
// max over the rounds.

#include "app/menu_player.h"
#include "engine/data/scene_file_loader.h"
#include "engine/input/bound_call.h"
#include "engine/input/input_model.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/setup.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"
#include "game/kinds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern =
            (fs::temp_directory_path() / "convoy-front-end-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

void report(const char* name, std::vector<double> figures, const char* unit) {
    if (figures.empty()) {
        std::printf("%s: no figure\n", name);
        return;
    }
    std::sort(figures.begin(), figures.end());
    std::printf("%s: %.1f / %.1f / %.1f %s (min / median / max of %zu)\n", name, figures.front(),
                figures[figures.size() / 2], figures.back(), unit, figures.size());
}

// launch_ms of one `convoy run --headless --frames 1 --stats` on `data`, or a negative number.
double launchOnce(const TempDir& data) {
    const char* binary = std::getenv("CONVOY_BINARY");
    const std::string command = std::string("'") + (binary != nullptr ? binary : CONVOY_BINARY) +
                                "' run --headless --frames 1 --stats --data-dir '" +
                                data.path.string() + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return -1.0;
    }
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    const int status = pclose(out);
    const char* field = read ? std::strstr(line, "launch_ms=") : nullptr;
    return status == 0 && field != nullptr ? std::atof(field + 10) : -1.0;
}

struct Load {
    double ms = -1.0;
    int64_t frames = 0;
};

const engine::Button* highestOpenLevel(engine::UiModel& ui) {
    for (int level = 20; level >= 0; --level) {
        const engine::BoundCall call{"LevelSelection", "selectLevel", {level}, ""};
        const engine::Button* button = engine::topmostButtonCalling(ui, call);
        if (button == nullptr || !button->interactable) {
            continue;
        }
        const auto& children = button->object().children();
        const bool locked = children.size() > 1 && children[1]->activeInHierarchy();
        const glm::vec2 centre = engine::uiAreaOf(button->object()).centre();
        if (!locked && ui.hitTest(centre).handler == button) {
            return button;
        }
    }
    return nullptr;
}

Load loadOnce() {
    TempDir data;
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);
    const char* assets = std::getenv("CONVOY_ASSETS");
    engine::Runtime rt(kinds, {assets != nullptr ? assets : CONVOY_ASSETS, 1});
    engine::HeadlessOptions options;
    options.dataDir = data.path;
    engine::installHeadlessModels(rt, options);
    rt.log().setEcho(false);
    auto store = engine::SettingsStore::open(data.path / "settings.db", rt.log());
    store->setInt("PrivacyPolicy", 1);
    store->setInt("TotalLevelsUnlocked", 1);
    rt.setStore(store.get());
    if (!rt.model<engine::SceneFileLoader>().loadNow("MainMenu")) {
        return {};
    }
    app::MenuPlayer player;
    Clock::time_point clicked;
    int64_t clickFrame = -1;
    Load load;
    engine::HeadlessPlatform platform(rt);
    platform.run({120.0, -1}, [&](int64_t n) {
        if (clickFrame < 0) {
            auto& ui = rt.model<engine::UiModel>();
            if (const engine::Button* button = highestOpenLevel(ui)) {
                const glm::vec2 centre = engine::uiAreaOf(button->object()).centre();
                auto& input = rt.model<engine::InputModel>();
                clicked = Clock::now();
                clickFrame = n;
                input.apply(engine::InputEvent::pointerDown(centre));
                input.apply(engine::InputEvent::pointerUp(centre));
            } else {
                player.afterFrame(rt);
            }
        } else if (rt.activeSceneName() == "1.Gameplay") {
            load.ms = std::chrono::duration<double, std::milli>(Clock::now() - clicked).count();
            load.frames = n - clickFrame;
            rt.requestQuit();
        }
    });
    return load;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<double> launches;
    std::vector<double> relaunches;
    std::vector<double> loads;
    std::vector<double> frames;
    for (int i = 0; i < rounds; ++i) {
        const TempDir data;
        if (const double ms = launchOnce(data); ms >= 0.0) {
            launches.push_back(ms);
        }
        if (const double ms = launchOnce(data); ms >= 0.0) {
            relaunches.push_back(ms);
        }
        if (const Load load = loadOnce(); load.ms >= 0.0) {
            loads.push_back(load.ms);
            frames.push_back(static_cast<double>(load.frames));
        }
    }
    report("launch to the splash's first frame, first start", launches, "ms");
    report("launch to the splash's first frame, later start", relaunches, "ms");
    report("level-selection click to the gameplay scene's first frame", loads, "ms");
    report("frames of that load (each at least 1/60 s in a window)", frames, "frames");
    return launches.empty() || loads.empty() ? 1 : 0;
}
