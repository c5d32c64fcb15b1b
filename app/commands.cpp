#include "app/commands.h"

#include "app/session.h"
#include "engine/data/scene_reader.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/sdk/analytics_queue.h"
#include "engine/setup.h"
#include "engine/store/data_dir_lock.h"
#include "engine/store/settings_store.h"
#include "game/common/StoredKeys.h"
#include "game/kinds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <set>
#include <thread>

namespace app {

namespace {

// Set by SIGINT and SIGTERM; a signal handler can only reach process state. The run loop turns
// it into the runtime's quit, so the settings are checkpointed and the trace ends cleanly.
volatile std::sig_atomic_t stopSignalled = 0;

void onStopSignal(int /*signal*/) {
    stopSignalled = 1;
}

} // namespace

int runCommand(const Options& options, Clock::time_point processStart) {
    const RunOptions& r = options.run;
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);
    const auto dataDir = dataDirOf(r);
    const auto dataDirLock = holdDataDir(dataDir);
    if (!dataDirLock) {
        return 2;
    }
    engine::HeadlessOptions headless = r.headlessOptions;
    headless.dataDir = dataDir;
    if (!loadInputScript(r, headless.inputScript)) {
        return 2;
    }
    engine::Runtime rt(kinds, {resolveAssetsDir(options.assetsDir), r.seed});
    engine::installHeadlessModels(rt, headless);
    int exitCode = 0;
    auto session = Session::open(rt, r, dataDir, exitCode);
    if (!session) {
        return exitCode;
    }
    if (!r.headless) {
        rt.log().info("run plays headless; convoy play opens a window");
    }

    engine::HeadlessPlatform platform(rt);
    // A run with no limit is played, not measured: it keeps to the wall clock instead of
    // spinning a core, and goes on until the game quits or the process is stopped.
    const bool paced = r.seconds < 0.0 && r.frames < 0;
    if (paced) {
        rt.log().info("running headless in real time until the game quits (Ctrl-C stops it)");
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    const int64_t frames = platform.run({r.seconds, r.frames}, [&](int64_t n) {
        session->afterFrame(n);
        if (stopSignalled != 0) {
            rt.requestQuit();
        }
        if (paced) {
            std::this_thread::sleep_until(
                session->firstFrame() +
                std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>((n - 1) * platform.frameStep())));
        }
    });
    return session->finish(frames, processStart);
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
    } else if (std::filesystem::exists(path, ec)) {
        // A device or a pipe too: the reader says what it is, without reading it.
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

SettingsOptions::Type asOptionType(engine::ValueType type) {
    return type == engine::ValueType::Int ? SettingsOptions::Type::Int
                                          : SettingsOptions::Type::Float;
}

// The type `settings set` gives a key when neither --int nor --float is asked for. A key the game
// keeps takes the type the game reads it as, even over a value stored as the other type, which
// the game would not read; any other key keeps the type it holds, and a new one is an integer when
// the value reads as one.
SettingsOptions::Type typeToSet(const engine::SettingsStore& store, const std::string& key,
                                const std::string& value) {
    if (const game::StoredKeyInfo* known = game::findStoredKey(key)) {
        return asOptionType(known->type);
    }
    if (const auto existing = store.typeOf(key)) {
        return asOptionType(*existing);
    }
    int32_t probe = 0;
    return parseInt(value, probe) ? SettingsOptions::Type::Int : SettingsOptions::Type::Float;
}

} // namespace

namespace {

// How long `settings set` waits for another settings command's write to the store to end.
constexpr std::chrono::milliseconds kSettingsBusyTimeout{2000};

void listSettings(const engine::SettingsStore& store) {
    for (const auto& e : store.list()) {
        std::printf("%s %s %s\n", e.key.c_str(),
                    std::string(engine::valueTypeName(e.type())).c_str(),
                    formatValue(e.value).c_str());
    }
}

int getSetting(const engine::SettingsStore& store, const std::string& key) {
    const auto type = store.typeOf(key);
    if (!type) {
        fail("no value is stored under \"" + key + "\"");
        return 1;
    }
    const engine::SettingsValue v = *type == engine::ValueType::Int
                                        ? engine::SettingsValue(store.getInt(key))
                                        : engine::SettingsValue(store.getFloat(key));
    std::printf("%s\n", formatValue(v).c_str());
    return 0;
}

int setSetting(engine::SettingsStore& store, const SettingsOptions& s) {
    const SettingsOptions::Type type =
        s.type == SettingsOptions::Type::Auto ? typeToSet(store, s.key, s.value) : s.type;
    bool stored = false;
    if (type == SettingsOptions::Type::Int) {
        int32_t v = 0;
        if (!parseInt(s.value, v)) {
            std::fprintf(stderr, "convoy: \"%s\" holds an integer; '%s' is not one\n%s",
                         s.key.c_str(), s.value.c_str(), usage());
            return 2;
        }
        stored = store.setInt(s.key, v);
    } else {
        float v = 0.0f;
        if (!parseFloat(s.value, v)) {
            std::fprintf(stderr, "convoy: \"%s\" holds a float; '%s' is not a number\n%s",
                         s.key.c_str(), s.value.c_str(), usage());
            return 2;
        }
        stored = store.setFloat(s.key, v);
    }
    // The store's own line above says why.
    if (!stored) {
        fail("nothing was stored under \"" + s.key + "\"");
        return 1;
    }
    return 0;
}

} // namespace

int settingsCommand(const Options& options) {
    const SettingsOptions& s = options.settings;
    engine::Log log;
    const auto dataDir = s.dataDir.empty() ? defaultDataDir() : s.dataDir;
    const auto file = dataDir / "settings.db";
    if (s.action != "set") {
        // Reads change nothing, so they may look at the store of a game that is running.
        const auto store = engine::SettingsStore::open(file, log, {.readOnly = true});
        if (s.action == "list") {
            listSettings(*store);
            return 0;
        }
        return getSetting(*store, s.key);
    }
    // Where no lock can be taken the write goes ahead unlocked; a directory that cannot hold a
    // store either gets the store's line saying why.
    const auto lock = engine::DataDirLock::take(dataDir, engine::DataDirLock::Mode::Shared);
    if (lock.state() == engine::DataDirLock::State::InUse) {
        fail(lock.problem());
        return 2;
    }
    const auto store =
        engine::SettingsStore::open(file, log, {.busyTimeout = kSettingsBusyTimeout});
    return setSetting(*store, s);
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
