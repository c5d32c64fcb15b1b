#pragma once
// Replays (docs/replay.md): `--record FILE` writes what a run needs to be played again (its seed,
// scene, autoplayers, stored keys, each frame's input) and a digest of its state every second;
// `run --replay FILE` plays the file headless in a scratch store and compares the digests.

#include "app/options.h"
#include "engine/store/settings_store.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace app {

inline constexpr int kReplayVersion = 1;

// What a replay file says about the run it recorded.
struct ReplayHeader {
    uint64_t seed = 1;
    std::string scene;
    int level = -1;
    double frameStep = 0.0;
    std::vector<std::string> autoplay;
    bool untilOutcome = false;
    std::string deviceId;
    std::vector<engine::SettingsEntry> keys;
};

class Recorder;
// Out of line, since the recorder's type is the replay code's own.
struct RecorderDeleter {
    void operator()(Recorder* recorder) const;
};
using RecorderPtr = std::unique_ptr<Recorder, RecorderDeleter>;

// Starts recording the run on `rt` into `r.record`; `keys` are the store's entries as they were
// before the first scene loaded; a `frameStep` of 0 says the steps vary (the window), so each
// frame's is written. Null, with `error` set, when the file cannot be written.
RecorderPtr startRecording(engine::Runtime& rt, const RunOptions& r,
                           const std::filesystem::path& dataDir,
                           const std::vector<engine::SettingsEntry>& keys, double frameStep,
                           std::string& error);
// Writes the last line (how many frames ran); false when the file lost lines on the way.
bool finishRecording(Recorder& recorder, int64_t frames);

// `run --replay FILE`: 0 when every digest matched ("replay matches" on standard output), 1 when
// one differs (its frame and what differs), 2 when the file cannot be read or is of another
// format version.
int replayCommand(const Options& options);

} // namespace app
