#include "app/commands.h"

#include "app/replay.h"
#include "app/scratch_store.h"
#include "app/session.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/timeline.h"
#include "engine/audio/audio_clip.h"
#include "engine/data/scene_reader.h"
#include "engine/input/input_script.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/render/material.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/sdk/ad_settings.h"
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
    if (!r.replay.empty()) {
        return replayCommand(options);
    }
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);
    const auto scratch = r.level >= 0 ? levelDataDir(r) : nullptr;
    if (r.level >= 0 && !scratch) {
        return 2;
    }
    const auto dataDir = scratch ? scratch->path() : dataDirOf(r);
    const auto dataDirLock = holdDataDir(dataDir);
    if (!dataDirLock) {
        return 2;
    }
    engine::HeadlessOptions headless = r.headlessOptions;
    headless.dataDir = dataDir;
    if (!loadInputScript(r, kinds, headless.inputScript)) {
        return 2;
    }
    engine::Runtime rt(kinds, {resolveAssetsDir(options.assetsDir), r.seed});
    engine::installHeadlessModels(rt, headless);
    const auto keysAtStart =
        r.record.empty() ? std::vector<engine::SettingsEntry>{} : storedEntries(dataDir, rt.log());
    int exitCode = 0;
    auto session = Session::open(rt, r, dataDir, exitCode);
    if (!session) {
        return exitCode;
    }
    RecorderPtr recorder;
    if (!r.record.empty()) {
        std::string error;
        recorder = startRecording(rt, r, dataDir, keysAtStart,
                                  engine::HeadlessPlatform::kDefaultFrameStep, error);
        if (!recorder) {
            fail(error);
            return 2;
        }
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
    if (recorder && !finishRecording(*recorder, frames)) {
        fail("cannot write the replay file '" + echo(r.record.string()) + "'");
        return 2;
    }
    return session->finish(frames, processStart);
}

// [SECTION] check

namespace {

// What a JSON file of the assets holds, known by where it stands.
enum class FileKind {
    Scene,
    Template,
    Material,
    Controller,
    Timeline,
    ClipList,
    AdSettings,
    BuildList,
    InputScript,
    Unknown
};

// The folders that hold one kind of file each, and the files of the assets folder known by name.
struct Place {
    std::string_view name;
    FileKind kind;
};
constexpr Place kFolders[] = {
    {"scenes", FileKind::Scene},
    {"templates", FileKind::Template},
    // Templates that the game loads by name at run time.
    {"named", FileKind::Template},
    {"materials", FileKind::Material},
    {"controllers", FileKind::Controller},
    {"timelines", FileKind::Timeline},
    {"inputs", FileKind::InputScript},
};
constexpr Place kFiles[] = {
    {"clips.json", FileKind::ClipList},
    {"ads.json", FileKind::AdSettings},
    {"build.json", FileKind::BuildList},
};

FileKind kindByPlace(const std::filesystem::path& file) {
    const std::string folder = file.parent_path().filename().string();
    for (const Place& p : kFolders) {
        if (folder == p.name) {
            return p.kind;
        }
    }
    const std::string name = file.filename().string();
    for (const Place& p : kFiles) {
        if (name == p.name) {
            return p.kind;
        }
    }
    return FileKind::Unknown;
}

struct FileToCheck {
    std::filesystem::path path;
    FileKind kind;
};

// A folder stands for the JSON files below it whose place names their kind; the others are noted
// in `skipped`. A file named by itself is read by its place too, and as a scene elsewhere, since a
// designer may keep a scene anywhere.
void collectFiles(const std::filesystem::path& path, std::vector<FileToCheck>& out,
                  std::vector<std::filesystem::path>& skipped, std::vector<std::string>& errors) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json") {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        for (const auto& file : found) {
            const FileKind kind = kindByPlace(file);
            if (kind == FileKind::Unknown) {
                skipped.push_back(file);
            } else {
                out.push_back({file, kind});
            }
        }
    } else if (std::filesystem::exists(path, ec)) {
        // A device or a pipe too: the reader says what it is, without reading it.
        const FileKind kind = kindByPlace(path);
        out.push_back({path, kind == FileKind::Unknown ? FileKind::Scene : kind});
    } else {
        errors.push_back(echo(path.string()) + ": no such file or directory");
    }
}

void checkSceneNames(const engine::ObjectDesc& object, const std::vector<std::string>& buildScenes,
                     std::vector<std::string>& errors) {
    for (const engine::ComponentDesc& component : object.components) {
        for (const engine::FieldValue& value : component.fields) {
            const engine::FieldDesc* field = component.kind->field(value.name);
            if (field == nullptr || !field->type.namesScene || !value.value.is_string()) {
                continue;
            }
            const auto name = value.value.get<std::string>();
            if (std::find(buildScenes.begin(), buildScenes.end(), name) == buildScenes.end()) {
                errors.push_back(value.place.text() + ": " + object.path + ": " +
                                 component.kind->name + "." + value.name + ": no scene \"" + name +
                                 "\" in the build's list (assets/build.json)");
            }
        }
    }
    for (const engine::ObjectDesc& child : object.children) {
        checkSceneNames(child, buildScenes, errors);
    }
}

// A field that names a scene must name one of the build's list, or the load it asks for fails.
void checkSceneNames(const engine::SceneDesc& scene, const std::vector<std::string>& buildScenes,
                     std::vector<std::string>& errors) {
    for (const engine::ObjectDesc& root : scene.roots) {
        checkSceneNames(root, buildScenes, errors);
    }
}

// The list, then each clip's sound file, which must open.
void checkClipList(const std::filesystem::path& file, std::vector<std::string>& errors) {
    std::string error;
    const auto clips = engine::readClipList(file, error);
    if (!clips) {
        errors.push_back(error);
        return;
    }
    for (const auto& [name, entry] : *clips) {
        std::string problem;
        engine::makeClip(entry, file.parent_path(), name, problem);
        if (!problem.empty()) {
            errors.push_back(problem);
        }
    }
}

// Reads `file` with the reader the game reads its kind with; each problem is a line of `errors`.
void checkFile(const FileToCheck& file, engine::Runtime& rt,
               const std::vector<std::string>& buildScenes, std::vector<std::string>& errors) {
    const std::filesystem::path& f = file.path;
    std::string error;
    switch (file.kind) {
    case FileKind::Scene:
        if (auto scene =
                engine::readSceneFile(f, f.stem().string(), rt.kinds(), rt.assets(), errors)) {
            checkSceneNames(*scene, buildScenes, errors);
        }
        return;
    case FileKind::Template:
        if (auto tmpl = engine::readTemplateFile(f, rt.kinds(), rt.assets(), errors)) {
            checkSceneNames(*tmpl, buildScenes, errors);
        }
        return;
    case FileKind::Material:
        engine::readMaterialFile(f, errors);
        return;
    case FileKind::BuildList:
        // Its reader logs its problems, which the check collects from the log.
        engine::readBuildList(f.parent_path(), rt.log());
        return;
    case FileKind::Controller:
        engine::readControllerFile(f, error);
        break;
    case FileKind::Timeline:
        engine::readTimelineFile(f, rt.assets(), error);
        break;
    case FileKind::ClipList:
        checkClipList(f, errors);
        return;
    case FileKind::AdSettings:
        engine::readAdSettings(f, error);
        break;
    case FileKind::InputScript:
        // The script's clicks by call are checked against the kinds, as `run --input` does.
        engine::InputScript::load(f, error, &rt.kinds());
        break;
    case FileKind::Unknown:
        return;
    }
    if (!error.empty()) {
        errors.push_back(error);
    }
}

// "scenes/, templates/, ... and timelines/", or "clips.json, ads.json and build.json".
template <size_t N> std::string namesOf(const Place (&places)[N], const char* suffix) {
    std::string text;
    for (size_t i = 0; i < N; ++i) {
        const char* separator = i == 0 ? "" : i + 1 < N ? ", " : " and ";
        text += separator + std::string(places[i].name) + suffix;
    }
    return text;
}

std::string plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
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

    std::vector<FileToCheck> files;
    std::vector<std::filesystem::path> skipped;
    auto paths = options.check.paths;
    if (paths.empty()) {
        paths = {assetsDir};
    }
    for (const auto& p : paths) {
        collectFiles(p, files, skipped, errors);
    }
    engine::Log quiet;
    quiet.setEcho(false);
    const std::vector<std::string> buildScenes = engine::readBuildList(assetsDir, quiet);
    for (const FileToCheck& file : files) {
        checkFile(file, rt, buildScenes, errors);
    }
    // A broken template is reported where it is read and again by each file that places it.
    std::set<std::string> seen;
    for (const std::string& e : errors) {
        if (seen.insert(e).second) {
            std::printf("%s\n", e.c_str());
        }
    }
    const std::string places = namesOf(kFolders, "/") + ", and " + namesOf(kFiles, "");
    for (const auto& file : skipped) {
        std::printf("%s: skipped: a folder check reads the JSON files in %s\n",
                    file.string().c_str(), places.c_str());
    }
    if (errors.empty()) {
        std::string summary = plural(files.size(), "file") + " valid";
        if (!skipped.empty()) {
            summary += ", " + std::to_string(skipped.size()) + " skipped";
        }
        std::printf("%s\n", summary.c_str());
    }
    return errors.empty() ? 0 : 1;
}

// [SECTION] settings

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
        fail("no value is stored under \"" + echo(key) + "\"");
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
                         echo(s.key).c_str(), echo(s.value).c_str(), usage());
            return 2;
        }
        stored = store.setInt(s.key, v);
    } else {
        float v = 0.0f;
        if (!parseFloat(s.value, v)) {
            std::fprintf(stderr, "convoy: \"%s\" holds a float; '%s' is not a number\n%s",
                         echo(s.key).c_str(), echo(s.value).c_str(), usage());
            return 2;
        }
        stored = store.setFloat(s.key, v);
    }
    // The store's own line above says why.
    if (!stored) {
        fail("nothing was stored under \"" + echo(s.key) + "\"");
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
