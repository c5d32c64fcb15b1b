#include "app/commands.h"

#include "app/autoplay.h"
#include "app/gunner.h"
#include "app/run_stats.h"
#include "engine/data/scene_reader.h"
#include "engine/input/input_script.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/watch.h"
#include "engine/sdk/analytics_queue.h"
#include "engine/setup.h"
#include "engine/store/settings_store.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <set>
#include <sys/resource.h>
#include <thread>

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void fail(const std::string& line) {
    std::fprintf(stderr, "convoy: %s\n", line.c_str());
}

// Set by SIGINT and SIGTERM; a signal handler can only reach process state. The run loop turns
// it into the runtime's quit, so the settings are checkpointed and the trace ends cleanly.
volatile std::sig_atomic_t stopSignalled = 0;

void onStopSignal(int /*signal*/) {
    stopSignalled = 1;
}

// Picks the scene to start in: a build-list name, else a file; false when it is neither.
bool startScene(engine::Runtime& rt, const std::string& scene, bool& loaded) {
    const auto& names = rt.buildScenes();
    if (scene.empty()) {
        if (names.empty()) {
            fail("the build's scene list is empty; give --scene FILE");
            return false;
        }
        loaded = rt.loadSceneNow(names.front());
        return true;
    }
    if (std::find(names.begin(), names.end(), scene) != names.end()) {
        loaded = rt.loadSceneNow(scene);
        return true;
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(scene, ec)) {
        loaded = rt.loadSceneFileNow(scene);
        return true;
    }
    fail("--scene '" + scene + "' is neither a scene of the build's list nor a file");
    return false;
}

} // namespace

int runCommand(const Options& options, Clock::time_point processStart) {
    const RunOptions& r = options.run;
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);
    const auto dataDir = r.dataDir.empty() ? defaultDataDir() : r.dataDir;
    engine::HeadlessOptions headless = r.headlessOptions;
    headless.dataDir = dataDir;
    if (!r.input.empty()) {
        std::string error;
        auto script = engine::InputScript::load(r.input, error);
        if (!script) {
            fail(error);
            return 2;
        }
        headless.inputScript = std::make_shared<const engine::InputScript>(std::move(*script));
    }
    engine::Runtime rt(kinds, {resolveAssetsDir(options.assetsDir), r.seed});
    engine::installHeadlessModels(rt, headless);

    auto store = engine::SettingsStore::open(dataDir / "settings.db", rt.log());
    rt.setStore(store.get());

    if (!r.trace.empty() && !rt.trace().open(r.trace)) {
        fail("cannot write the trace file '" + r.trace.string() + "'");
        return 2;
    }
    std::vector<engine::Watch> watches;
    for (const std::string& expression : r.watches) {
        std::string error;
        auto watch = engine::Watch::parse(expression, error);
        if (!watch) {
            fail(error);
            return 2;
        }
        watches.push_back(std::move(*watch));
    }
    rt.addFrameObserver([&] {
        for (engine::Watch& w : watches) {
            w.check(rt);
        }
    });
    std::vector<std::unique_ptr<Autoplayer>> autoplayers;
    for (const std::string& name : r.autoplay) {
        autoplayers.push_back(makeAutoplayer(name));
    }
    rt.addFrameObserver([&] {
        for (const auto& player : autoplayers) {
            player->afterFrame(rt);
        }
    });
    std::unique_ptr<RunStats> stats;
    if (r.stats) {
        const Gunner* gunner = nullptr;
        for (const auto& player : autoplayers) {
            if (const auto* g = dynamic_cast<const Gunner*>(player.get())) {
                gunner = g;
            }
        }
        stats = std::make_unique<RunStats>(rt, gunner);
        rt.addFrameObserver([&] { stats->afterFrame(); });
    }
    if (!r.headless) {
        rt.log().info("this build has no desktop backend yet; running headless");
    }

    bool loaded = false;
    if (!startScene(rt, r.scene, loaded)) {
        return 2;
    }
    if (!loaded) {
        return 1;
    }

    engine::HeadlessPlatform platform(rt);
    // A run with no limit is played, not measured: it keeps to the wall clock instead of
    // spinning a core, and goes on until the game quits or the process is stopped.
    const bool paced = r.seconds < 0.0 && r.frames < 0;
    if (paced) {
        rt.log().info("running headless in real time until the game quits (Ctrl-C stops it)");
    }
    Clock::time_point firstFrame;
    const bool untilOutcome = r.until == RunOptions::Until::Outcome;
    bool untilReached = false;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    const int64_t frames = platform.run({r.seconds, r.frames}, [&](int64_t n) {
        if (n == 1) {
            firstFrame = Clock::now();
        }
        if (stopSignalled != 0) {
            rt.requestQuit();
        }
        if (untilOutcome && game::GameplayScript_Handler::outcomes(rt).count > 0) {
            untilReached = true;
            rt.requestQuit();
        }
        if (paced) {
            std::this_thread::sleep_until(
                firstFrame + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>((n - 1) * platform.frameStep())));
        }
    });
    const Clock::time_point end = Clock::now();
    store->checkpoint();

    if (r.stats) {
        const double wall = frames > 0 ? secondsBetween(firstFrame, end) : 0.0;
        const double launchMs =
            frames > 0 ? secondsBetween(processStart, firstFrame) * 1000.0 : 0.0;
        // fps counts the frames after the first over the time since the first ended.
        const double fps = frames > 1 && wall > 0.0 ? static_cast<double>(frames - 1) / wall : 0.0;
        std::printf("frames=%lld game_s=%.3f wall_s=%.3f fps=%.1f launch_ms=%.1f peak_mb=%.1f %s\n",
                    static_cast<long long>(frames), rt.clock().time(), wall, fps, launchMs,
                    peakMegabytes(), stats->line().c_str());
    }
    if (untilOutcome && !untilReached) {
        fail("the run ended before any level outcome (--until outcome)");
        return 3;
    }
    return 0;
}

namespace {

void collectFiles(const std::filesystem::path& path, std::vector<std::filesystem::path>& out,
                  std::vector<std::string>& errors) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec)) {
            // The build's scene list sits beside the scenes and is not one.
            if (entry.is_regular_file() && entry.path().extension() == ".json" &&
                entry.path().filename() != "build.json") {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    } else if (std::filesystem::is_regular_file(path, ec)) {
        out.push_back(path);
    } else {
        errors.push_back(path.string() + ": no such file or directory");
    }
}

// Object templates live in templates/ and, loaded by name at run time, in named/.
bool isTemplateFile(const std::filesystem::path& file) {
    const auto folder = file.parent_path().filename();
    return folder == "templates" || folder == "named";
}

} // namespace

int checkCommand(const Options& options) {
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);
    const auto assetsDir = resolveAssetsDir(options.assetsDir);
    engine::Runtime rt(kinds, {assetsDir});
    engine::installHeadlessModels(rt);
    rt.log().setEcho(false);
    std::vector<std::string> errors;
    rt.log().addListener([&errors](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) {
            errors.emplace_back(text);
        }
    });

    std::vector<std::filesystem::path> files;
    auto paths = options.check.paths;
    if (paths.empty()) {
        paths = {assetsDir / "scenes", assetsDir / "templates"};
        if (std::error_code ec; std::filesystem::is_directory(assetsDir / "named", ec)) {
            paths.push_back(assetsDir / "named");
        }
    }
    for (const auto& p : paths) {
        collectFiles(p, files, errors);
    }
    for (const auto& file : files) {
        if (isTemplateFile(file)) {
            engine::readTemplateFile(file, kinds, rt.assets(), errors);
        } else {
            engine::readSceneFile(file, file.stem().string(), kinds, rt.assets(), errors);
        }
    }
    // A broken template is reported where it is read and again by each file that places it.
    std::set<std::string> seen;
    for (const std::string& e : errors) {
        if (seen.insert(e).second) {
            std::printf("%s\n", e.c_str());
        }
    }
    if (errors.empty()) {
        std::printf("%zu file%s valid\n", files.size(), files.size() == 1 ? "" : "s");
    }
    return errors.empty() ? 0 : 1;
}

namespace {

std::string formatValue(const engine::SettingsValue& v) {
    if (const auto* i = std::get_if<int32_t>(&v)) {
        return std::to_string(*i);
    }
    // The shortest text that reads back as the same float: 0.1, not 0.100000001.
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, std::get<float>(v));
    return std::string(text, ec == std::errc() ? end : text);
}

bool parseInt(const std::string& s, int32_t& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool parseFloat(const std::string& s, float& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Settings are volumes and amounts: nan and infinities are no value for them.
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

} // namespace

int settingsCommand(const Options& options) {
    const SettingsOptions& s = options.settings;
    engine::Log log;
    const auto dataDir = s.dataDir.empty() ? defaultDataDir() : s.dataDir;
    auto store = engine::SettingsStore::open(dataDir / "settings.db", log);
    if (s.action == "list") {
        for (const auto& e : store->list()) {
            std::printf("%s %s %s\n", e.key.c_str(),
                        std::string(engine::valueTypeName(e.type())).c_str(),
                        formatValue(e.value).c_str());
        }
        return 0;
    }
    if (s.action == "get") {
        const auto type = store->typeOf(s.key);
        if (!type) {
            fail("no value is stored under \"" + s.key + "\"");
            return 1;
        }
        const engine::SettingsValue v = *type == engine::ValueType::Int
                                            ? engine::SettingsValue(store->getInt(s.key))
                                            : engine::SettingsValue(store->getFloat(s.key));
        std::printf("%s\n", formatValue(v).c_str());
        return 0;
    }
    SettingsOptions::Type type = s.type;
    if (type == SettingsOptions::Type::Auto) {
        const auto existing = store->typeOf(s.key);
        int32_t probe = 0;
        if (existing) {
            type = *existing == engine::ValueType::Int ? SettingsOptions::Type::Int
                                                       : SettingsOptions::Type::Float;
        } else {
            type = parseInt(s.value, probe) ? SettingsOptions::Type::Int
                                            : SettingsOptions::Type::Float;
        }
    }
    if (type == SettingsOptions::Type::Int) {
        int32_t v = 0;
        if (!parseInt(s.value, v)) {
            std::fprintf(stderr, "convoy: \"%s\" holds an integer; '%s' is not one\n%s",
                         s.key.c_str(), s.value.c_str(), usage());
            return 2;
        }
        store->setInt(s.key, v);
    } else {
        float v = 0.0f;
        if (!parseFloat(s.value, v)) {
            std::fprintf(stderr, "convoy: \"%s\" holds a float; '%s' is not a number\n%s",
                         s.key.c_str(), s.value.c_str(), usage());
            return 2;
        }
        store->setFloat(s.key, v);
    }
    store->checkpoint();
    return 0;
}

int analyticsCommand(const Options& options) {
    const auto dataDir =
        options.analytics.dataDir.empty() ? defaultDataDir() : options.analytics.dataDir;
    std::string error;
    const auto events = engine::readAnalyticsQueue(dataDir, error);
    if (!events) {
        fail(error);
        return 1;
    }
    for (const engine::QueuedEvent& e : *events) {
        std::printf("%s\n", e.json().dump().c_str());
    }
    return 0;
}

} // namespace app
