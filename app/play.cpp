/*
 * Turns the arguments of a windowed run into options and carries the run out. parsePlayOptions
 * keeps the window's own options and hands the rest to parseOptions behind a "run", so both
 * commands share one parser. playCommand then claims the data directory, opens the platform,
 * installs it into a runtime and drives a Session frame by frame, with a recorder beside it if one
 * is asked for. defaultCommand goes through playMain when a display driver is found, and otherwise
 * prepares a temporary store and calls runCommand. Problems found along the way return exit code
 * 2.
 */
#include "app/play.h"

#include "app/commands.h"
#include "app/replay.h"
#include "app/scratch_store.h"
#include "app/session.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/setup.h"
#include "engine/store/settings_store.h"
#include "game/kinds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// An assets folder without shaders of its own (a test's, a designer's scratch folder) draws with
// the game's.
std::filesystem::path shaderDirFor(const std::filesystem::path& assetsDir) {
    // With the error_code overload a missing or unreadable folder counts as no folder instead of
    // throwing, and the source tree's shaders are used.
    std::error_code ec;
    if (std::filesystem::is_directory(assetsDir / "shaders", ec)) {
        return assetsDir / "shaders";
    }
    return std::filesystem::path(CONVOY_SOURCE_DIR) / "assets" / "shaders";
}

} // namespace

// [SECTION] Arguments

std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    PlayOptions p;
    // parseOptions expects the command first, as in demoRunArguments. `--seed 5 --windowed
    // 800x600` leaves {"run", "--seed", "5"} here.
    std::vector<std::string> runArgs{"run"};
    bool windowed = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after `arg` and moves `i` onto it, so the loop doesn't read the value
        // as an option. On false, `error` is already set and the caller just returns.
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            if (out.empty()) {
                error = arg + " needs a value, got ''";
                return false;
            }
            return true;
        };
        std::string v;
        // Refused before the arguments are passed on, because `run` itself accepts both and
        // parseOptions would raise no objection.
        if (arg == "--headless" || arg == "--frames") {
            error =
                "play opens a window and keeps to the clock; " + arg + " belongs to 'convoy run'";
            return std::nullopt;
        }
        if (arg == "--fullscreen") {
            p.fullscreen = true;
        } else if (arg == "--windowed" || arg == "--screen") {
            if (!value(v)) {
                return std::nullopt;
            }
            int w = 0;
            int h = 0;
            if (!parseScreenSize(v, w, h)) {
                error = arg + " expects WIDTHxHEIGHT in pixels, both from 1 to " +
                        std::to_string(kMaxScreenSide) + " (1280x720), got '" + echo(v) + "'";
                return std::nullopt;
            }
            // --windowed wins over --screen, which the safe area is checked against too.
            if (arg == "--windowed" || !windowed) {
                p.width = w;
                p.height = h;
            }
            // Stays true once set, so the order of the two options doesn't matter: 800x600 for
            // --windowed and 1280x720 for --screen open an 800x600 window either way round.
            windowed = windowed || arg == "--windowed";
            if (arg == "--screen") {
                // The size goes to parseOptions as well, which stores it in headlessOptions;
                // playCommand passes that on as the device's options.
                runArgs.insert(runArgs.end(), {arg, v});
            }
        } else if (arg == "--screenshot") {
            if (!value(v)) {
                return std::nullopt;
            }
            p.screenshot = v;
        } else if (arg == "--at") {
            if (!value(v) || !parseNumberOption(arg, v, kSecondsRange, p.screenshotAt, error)) {
                return std::nullopt;
            }
        } else {
            // Everything else belongs to `run`, values included: they arrive here one argument at
            // a time and keep their order.
            runArgs.push_back(arg);
        }
    }
    // Searched for in the raw arguments because screenshotAt is 0.0 by default, which looks the
    // same as `--at 0`. Done after the loop so that --at may come before --screenshot.
    const bool atGiven = std::find(args.begin(), args.end(), "--at") != args.end();
    if (atGiven && p.screenshot.empty()) {
        error = "--at says when to take the --screenshot; give --screenshot FILE too";
        return std::nullopt;
    }
    auto run = parseOptions(runArgs, error);
    if (!run) {
        return std::nullopt;
    }
    p.run = std::move(*run);
    return p;
}

// [SECTION] Playing

std::string unattendedBy(const PlayOptions& p) {
    // The first match wins and only names the reason. Unset seconds are -1.0, so `--seconds 0`
    // still counts as a limit.
    const RunOptions& r = p.run.run;
    if (r.seconds >= 0.0) {
        return "--seconds";
    }
    if (!p.screenshot.empty()) {
        return "--screenshot";
    }
    if (r.until != RunOptions::Until::Limits) {
        return "--until";
    }
    if (!r.input.empty()) {
        return "--input";
    }
    if (!r.autoplay.empty()) {
        return "--autoplay";
    }
    return {};
}

// The order of the locals matters, since they are destroyed in reverse: recorder and session go
// before the runtime, the runtime before the platform, and the directory lock and scratch store
// last.
int playCommand(const PlayOptions& p, Clock::time_point processStart) {
    const RunOptions& r = p.run.run;
    const auto assetsDir = resolveAssetsDir(p.run.assetsDir);
    // Null is normal without --level, but with a level it means the scratch copy could not be
    // made.
    const auto scratch = r.level >= 0 ? levelDataDir(r) : nullptr;
    if (r.level >= 0 && !scratch) {
        return 2;
    }
    const auto dataDir = scratch ? scratch->path() : dataDirOf(r);
    // Before the window opens: a refused run shows nothing.
    const auto dataDirLock = holdDataDir(dataDir);
    if (!dataDirLock) {
        return 2;
    }

    // Filled before the input script is loaded and the runtime is built, as both are given the
    // registry.
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);
    engine::DesktopOptions desktop;
    desktop.width = p.width;
    desktop.height = p.height;
    desktop.fullscreen = p.fullscreen;
    desktop.shaderDir = shaderDirFor(assetsDir);
    desktop.screenshot = p.screenshot;
    desktop.screenshotAt = p.screenshotAt;
    desktop.unattended = unattendedBy(p);
    // This assigns the whole struct, so dataDir and inputScript have to be set after it or they
    // would be overwritten.
    desktop.device = r.headlessOptions;
    desktop.device.dataDir = dataDir;
    if (!loadInputScript(r, kinds, desktop.device.inputScript)) {
        return 2;
    }
    std::string error;
    // The platform outlives the runtime, whose models hold its GL objects.
    auto platform = engine::DesktopPlatform::open(desktop, error);
    if (!platform) {
        fail(error);
        return 2;
    }
    engine::Runtime rt(kinds, {assetsDir, r.seed});
    if (!platform->install(rt, error)) {
        fail(error);
        return 2;
    }
    // Read before the session opens, because replayCommand fills its store with these keys before
    // opening its own session. Both runs then start from the same store.
    const auto keysAtStart =
        r.record.empty() ? std::vector<engine::SettingsEntry>{} : storedEntries(dataDir, rt.log());
    int exitCode = 0;
    // When this returns null, exitCode holds the code to leave with.
    auto session = Session::open(rt, r, dataDir, exitCode);
    if (!session) {
        return exitCode;
    }
    // The window's steps follow the wall clock, so the recording keeps each one.
    RecorderPtr recorder;
    if (!r.record.empty()) {
        // A frame step of 0.0 tells the recorder that there is no fixed step.
        recorder = startRecording(rt, r, dataDir, keysAtStart, 0.0, error);
        if (!recorder) {
            fail(error);
            return 2;
        }
    }

    // SIGINT and SIGTERM come as SDL's quit event, which ends the run as closing the window does,
    // even while the window is minimised and runs no frames.
    const int64_t frames =
        platform->run({r.seconds, -1}, [&](int64_t n) { session->afterFrame(n); });
    // A missed screenshot is only a warning and leaves the exit code alone, unlike one that was
    // taken but could not be written, further down.
    if (!p.screenshot.empty() && !platform->screenshotTaken()) {
        rt.log().warning("the run ended before " + std::to_string(p.screenshotAt) +
                         " s; no screenshot was taken");
    }
    if (recorder && !finishRecording(*recorder, frames)) {
        fail("cannot write the replay file '" + echo(r.record.string()) + "'");
        return 2;
    }
    const int finished = session->finish(frames, processStart);
    // Checked after the session has finished, so that a failed write replaces the session's exit
    // code.
    if (platform->screenshotTaken() && !platform->screenshotWritten()) {
        fail("cannot write the screenshot '" + echo(p.screenshot.string()) + "'");
        return 2;
    }
    return finished;
}

int playMain(const std::vector<std::string>& args, Clock::time_point processStart) {
    std::string error;
    const auto options = parsePlayOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "convoy: %s\n%s", error.c_str(), usage());
        return 2;
    }
    return playCommand(*options, processStart);
}

// [SECTION] Plain `convoy`

std::vector<std::string> demoRunArguments(const std::filesystem::path& dataDir) {
    // --autoplay is followed by another option rather than a name, which asks for every
    // autoplayer.
    return {"run",     "--headless", "--data-dir", dataDir.string(), "--autoplay", "--until",
            "outcome", "--seconds",  "240"};
}

namespace {

// Owns a fresh directory for the demo and removes it with its contents at the end. It can't be
// copied, since two owners would both delete the same folder.
struct TempDataDir {
    std::filesystem::path path;
    TempDataDir() {
        // mkdtemp replaces the X's in place, so it needs a writable string, and `path` is taken
        // from it afterwards. `path` stays empty on failure.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "convoy-demo-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~TempDataDir() {
        // The error_code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ec);
        }
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
};

} // namespace

// Chooses between the window and the demo by whether a display driver is found; the demo runs in a
// data directory of its own.
int defaultCommand(Clock::time_point processStart) {
    if (!engine::displayDriver().empty()) {
        return playMain({}, processStart);
    }
    std::printf("convoy: no display; running the headless demo (from the splash through the "
                "menus into the highest open level, played by the autoplayers until its outcome, "
                "at most 240 s)\n");
    // Flushed so that the notice comes out before the run's output even when stdout is a pipe.
    std::fflush(stdout);
    TempDataDir data;
    if (data.path.empty()) {
        fail("cannot make a temporary data directory for the demo");
        return 2;
    }
    {
        // The inner block closes the store before runCommand starts on the same directory. The log
        // is declared first because it has to outlive the store.
        engine::Log log;
        auto store = engine::SettingsStore::open(data.path / "settings.db", log);
        // Level 0 is the practice level, which never completes: open level 1 for the menus
        // player to pick.
        store->setInt("TotalLevelsUnlocked", 1);
        store->checkpoint();
    }
    auto args = demoRunArguments(data.path);
    std::error_code ec;
    // The demo passes no --assets, so the empty path resolves to the folder such a run would use.
    if (!std::filesystem::exists(resolveAssetsDir({}) / "scenes" / "1.Gameplay.json", ec)) {
        // A build without the gameplay scene still shows that it runs: its first scene, for the
        // same time, with no level to play or wait for.
        std::printf("convoy: this build has no 1.Gameplay scene; the demo runs its first scene "
                    "without the autoplayers\n");
        std::fflush(stdout);
        args = {"run", "--headless", "--data-dir", data.path.string(), "--seconds", "240"};
    }
    std::string error;
    const auto options = parseOptions(args, error);
    if (!options) {
        fail(error);
        return 2;
    }
    // `data` is destroyed after runCommand has returned, so the directory exists for the whole
    // run.
    return runCommand(*options, processStart);
}

} // namespace app
