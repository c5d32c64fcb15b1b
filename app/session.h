#pragma once
// What `run` and `play` share once a runtime's models are installed: the settings store in the
// data directory, the trace, the watches, the autoplayers, the work counted for --stats and the
// start scene; after each frame, --until; at the end, the stats line and the exit code.

#include "app/options.h"
#include "engine/store/data_dir_lock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class InputScript;
class KindRegistry;
class Runtime;
class SettingsStore;
class Watch;
} // namespace engine

namespace app {

class Autoplayer;
class RunStats;

using Clock = std::chrono::steady_clock;

// "convoy: LINE" on standard error.
void fail(const std::string& line);

// --data-dir, else the default.
std::filesystem::path dataDirOf(const RunOptions& r);

// Takes the data directory for the life of this process, before anything reads or writes there.
// Nothing, with its line printed, when another convoy process holds it. A directory that cannot
// be locked is used without a lock, after a warning.
std::optional<engine::DataDirLock> holdDataDir(const std::filesystem::path& dataDir);

// The --input script, or null when none is given; false (its problem printed) when it cannot
// be read.
// Clicks by call are checked against `kinds`.
bool loadInputScript(const RunOptions& r, const engine::KindRegistry& kinds,
                     std::shared_ptr<const engine::InputScript>& script);

class Session {
public:
    // Sets the session up on `rt` and loads the start scene. Null, with the exit code in
    // `exitCode` and its line printed, when it cannot: 2 for a bad option, 1 for a scene that
    // does not load.
    static std::unique_ptr<Session> open(engine::Runtime& rt, const RunOptions& r,
                                         const std::filesystem::path& dataDir, int& exitCode);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // At the end of frame `n` (1 for the first): notes the first frame's time and turns a
    // reached --until into the runtime's quit.
    void afterFrame(int64_t n);
    // When the first frame ended.
    Clock::time_point firstFrame() const { return firstFrame_; }
    // Checkpoints the store and, with --stats, prints the stats line. The exit code: 2 when the
    // trace could not be written, else 3 when --until was given and not reached, else 0.
    int finish(int64_t frames, Clock::time_point processStart);

private:
    Session(engine::Runtime& rt, const RunOptions& r);

    engine::Runtime& rt_;
    const RunOptions& options_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::vector<engine::Watch> watches_;
    std::vector<std::unique_ptr<Autoplayer>> autoplayers_;
    std::unique_ptr<RunStats> stats_;
    Clock::time_point firstFrame_;
    bool untilReached_ = false;
};

} // namespace app
