/*
 * Sets up a run on an engine runtime, follows it frame by frame and turns its end into an exit
 * code. Session::open attaches the store first, then the trace, watches, autoplayers and counters,
 * and only then loads the start scene, so that they are in place when it loads. After that, work
 * happens in the frame observers and in Session::afterFrame, and Session::finish reads what they
 * left. The runtime and the options are held by reference and must outlive the session.
 */
#include "app/session.h"

#include "app/autoplay.h"
#include "app/gunner.h"
#include "app/run_stats.h"
#include "engine/audio/audio_system.h"
#include "engine/data/scene_file_loader.h"
#include "engine/input/input_model.h"
#include "engine/input/input_script.h"
#include "engine/scene/runtime.h"
#include "engine/scene/watch.h"
#include "engine/services/device_services.h"
#include "engine/store/settings_store.h"
#include "game/level/GameplayScript_Handler.h"

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace app {

namespace {

double secondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Linux gives ru_maxrss in kilobytes, so 204800 is reported as 200.0.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Picks the scene to start in: a build-list name, else a file; false when it is neither.
bool startScene(engine::SceneFileLoader& loader, const std::string& scene, bool& loaded) {
    // The return value tells whether the option names a scene, `loaded` whether that scene then
    // loaded. Session::open turns the first failure into exit code 2 and the second into 1.
    const auto& names = loader.buildScenes();
    if (scene.empty()) {
        if (names.empty()) {
            fail("the build's scene list is empty; give --scene FILE");
            return false;
        }
        loaded = loader.loadNow(names.front());
        return true;
    }
    // The build list is searched before the disk, so a listed name wins over a file called the
    // same.
    if (std::find(names.begin(), names.end(), scene) != names.end()) {
        loaded = loader.loadNow(scene);
        return true;
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(scene, ec)) {
        loaded = loader.loadFileNow(scene);
        return true;
    }
    fail("--scene '" + echo(scene) + "' is neither a scene of the build's list nor a file");
    return false;
}

// The getter is a template argument, so each instantiation is a plain function of the runtime that
// fits the table of watches below. A runtime without device services gives a JSON null, not an
// error.
template <int (engine::DeviceServices::*get)() const>
engine::Json deviceValue(engine::Runtime& rt) {
    const auto* services = rt.findModel<engine::DeviceServices>();
    return services != nullptr ? engine::Json((services->*get)()) : engine::Json(nullptr);
}

engine::Json listenerVolume(engine::Runtime& rt) {
    const auto* audio = rt.findModel<engine::AudioSystem>();
    return audio != nullptr ? engine::Json(audio->listenerVolume()) : engine::Json(nullptr);
}

// The device's display settings and the listener's volume, which no component holds.
constexpr engine::NamedValue kNamedWatches[] = {
    {"device.quality", deviceValue<&engine::DeviceServices::qualityLevel>},
    {"device.frameRate", deviceValue<&engine::DeviceServices::targetFrameRate>},
    {"device.vSync", deviceValue<&engine::DeviceServices::vSyncCount>},
    {"device.sleepTimeout", deviceValue<&engine::DeviceServices::sleepTimeout>},
    {"audio.listenerVolume", listenerVolume},
};

// For --level: whether the loaded scene's gameplay controller has level `r.level` (its line
// printed when not), and the info line that says the run keeps a scratch store.
bool levelInScene(engine::Runtime& rt, const RunOptions& r) {
    const auto* controller = rt.findFirst<game::GameplayScript_Handler>();
    const std::string level = "--level " + std::to_string(r.level);
    if (controller == nullptr) {
        fail(level + ": the scene '" + echo(r.scene) + "' has no GameplayScript_Handler");
        return false;
    }
    const int count = static_cast<int>(controller->Levels.size());
    // Levels count from 0: of 5 levels, 4 passes and 5 is refused with "levels 0 to 4". An empty
    // list refuses every level.
    if (r.level >= count) {
        fail(level + " is not a level of '" + echo(r.scene) + "', which has " +
             (count == 0 ? "none" : "levels 0 to " + std::to_string(count - 1)));
        return false;
    }
    rt.log().info(level + ": playing in a scratch copy of the store, with the level open and "
                          "consent taken as given; the player's progress is left as it was");
    return true;
}

} // namespace

void fail(const std::string& line) {
    std::fprintf(stderr, "convoy: %s\n", line.c_str());
}

std::filesystem::path dataDirOf(const RunOptions& r) {
    return r.dataDir.empty() ? defaultDataDir() : r.dataDir;
}

// The caller must keep the returned lock for as long as it uses the directory. A value does not
// prove that the lock is held: the Unavailable state is also returned, and only InUse gives
// nothing.
std::optional<engine::DataDirLock> holdDataDir(const std::filesystem::path& dataDir) {
    auto lock = engine::DataDirLock::take(dataDir, engine::DataDirLock::Mode::Exclusive);
    switch (lock.state()) {
    case engine::DataDirLock::State::InUse:
        fail(lock.problem());
        return std::nullopt;
    case engine::DataDirLock::State::Unavailable:
        std::fprintf(stderr, "warning: %s; another convoy process could use it at the same time\n",
                     lock.problem().c_str());
        break;
    case engine::DataDirLock::State::Held:
        break;
    }
    return lock;
}

bool loadInputScript(const RunOptions& r, const engine::KindRegistry& kinds,
                     std::shared_ptr<const engine::InputScript>& script) {
    // `script` stays as the caller passed it, here and on failure, so it must come in null for
    // null to mean no script.
    if (r.input.empty()) {
        return true;
    }
    std::string error;
    auto loaded = engine::InputScript::load(r.input, error, &kinds);
    if (!loaded) {
        fail(error);
        return false;
    }
    script = std::make_shared<const engine::InputScript>(std::move(*loaded));
    return true;
}

Session::Session(engine::Runtime& rt, const RunOptions& r) : rt_(rt), options_(r) {}

// Defined here, where the types that the header only forward-declares are complete, as destroying
// the owning pointers needs.
Session::~Session() = default;

std::unique_ptr<Session> Session::open(engine::Runtime& rt, const RunOptions& r,
                                       const std::filesystem::path& dataDir, int& exitCode) {
    // The early returns below keep this 2, except for a scene that fails to load, which sets 1.
    exitCode = 2;
    std::unique_ptr<Session> s(new Session(rt, r));
    s->store_ = engine::SettingsStore::open(dataDir / "settings.db", rt.log());
    rt.setStore(s->store_.get());
    if (!r.trace.empty() && !rt.trace().open(r.trace)) {
        fail("cannot write the trace file '" + echo(r.trace.string()) + "'");
        return nullptr;
    }
    for (const std::string& expression : r.watches) {
        std::string error;
        auto watch = engine::Watch::parse(expression, error, kNamedWatches);
        if (!watch) {
            fail("cannot watch '" + echo(expression) + "': " + error);
            return nullptr;
        }
        s->watches_.push_back(std::move(*watch));
    }
    s->autoplayers_ = makeAutoplayers(r.autoplay);
    Session& self = *s;
    // The observer refers to the session without owning it, so the runtime must run no frame once
    // the session is gone. Watches are checked before the autoplayers take their step, so they do
    // not see its effects until the next frame.
    rt.addFrameObserver([&self] {
        for (engine::Watch& w : self.watches_) {
            w.check(self.rt_);
        }
        for (const auto& player : self.autoplayers_) {
            player->afterFrame(self.rt_);
        }
    });
    if (r.stats) {
        const Gunner* gunner = nullptr;
        // The pointer stays null when no autoplayer is a gunner; with several, the last one is
        // used. It is borrowed from autoplayers_, which is declared before stats_ and so destroyed
        // after it.
        for (const auto& player : s->autoplayers_) {
            if (const auto* g = dynamic_cast<const Gunner*>(player.get())) {
                gunner = g;
            }
        }
        s->stats_ = std::make_unique<RunStats>(rt, gunner);
        rt.addFrameObserver([&self] { self.stats_->afterFrame(); });
    }
    bool loaded = false;
    if (!startScene(rt.model<engine::SceneFileLoader>(), r.scene, loaded)) {
        return nullptr;
    }
    if (!loaded) {
        exitCode = 1;
        return nullptr;
    }
    if (r.level >= 0 && !levelInScene(rt, r)) {
        return nullptr;
    }
    exitCode = 0;
    return s;
}

void Session::afterFrame(int64_t n) {
    if (n == 1) {
        firstFrame_ = Clock::now();
    }
    if (options_.until == RunOptions::Until::Outcome &&
        game::GameplayScript_Handler::outcomes(rt_).count > 0) {
        untilReached_ = true;
        rt_.requestQuit();
    }
}

int Session::finish(int64_t frames, Clock::time_point processStart) {
    const Clock::time_point end = Clock::now();
    store_->checkpoint();
    if (options_.stats) {
        // With no frame run, firstFrame_ was never set, so both times are given as 0. For 601
        // frames and 10 seconds, fps is 600 / 10 = 60.0.
        const double wall = frames > 0 ? secondsBetween(firstFrame_, end) : 0.0;
        const double launchMs =
            frames > 0 ? secondsBetween(processStart, firstFrame_) * 1000.0 : 0.0;
        // fps counts the frames after the first over the time since the first ended.
        const double fps = frames > 1 && wall > 0.0 ? static_cast<double>(frames - 1) / wall : 0.0;
        std::printf("frames=%lld game_s=%.3f wall_s=%.3f fps=%.1f launch_ms=%.1f peak_mb=%.1f %s\n",
                    static_cast<long long>(frames), rt_.clock().time(), wall, fps, launchMs,
                    peakMegabytes(), stats_->line().c_str());
    }
    // A run whose record was lost did not do what was asked, however it ended.
    if (const std::string& error = rt_.trace().writeError(); !error.empty()) {
        fail("cannot write the trace file '" + echo(options_.trace.string()) + "': " + error);
        return 2;
    }
    // The order of these tests decides which code wins: a lost trace gives 2, then an expired
    // script wait 4, then a missed outcome 3. A run whose wait expired and which also saw no
    // outcome returns 4.
    if (const std::string& expired = rt_.model<engine::InputModel>().backend().scriptWaitExpired();
        !expired.empty()) {
        fail(expired);
        return 4;
    }
    if (options_.until == RunOptions::Until::Outcome && !untilReached_) {
        fail("the run ended before any level outcome (--until outcome)");
        return 3;
    }
    return 0;
}

} // namespace app
