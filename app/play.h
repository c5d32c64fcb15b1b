#pragma once
// `convoy play`: the game in a window (engine/platform/desktop), with every option of `run`
// except --headless and --frames, and plain `convoy`, which plays in a window when there is a
// display and otherwise runs the headless demo. See docs/cli.md.

#include "app/options.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct PlayOptions {
    // The run's options, parsed as `run` parses them.
    Options run;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::filesystem::path screenshot;
    double screenshotAt = 0.0;
};

// `args` are those after "play"; null, with `error` saying what is wrong, for bad arguments.
std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args,
                                            std::string& error);
// The option that makes the run one that no person plays, which keeps it running when the window
// loses the focus: a time limit (--seconds), a screenshot, --until, an input script or an
// automatic player; empty for a run a person plays, which pauses without the focus.
std::string unattendedBy(const PlayOptions& options);
int playCommand(const PlayOptions& options, std::chrono::steady_clock::time_point processStart);
// `play ARGS...`: parses, then plays; bad arguments exit 2 with the problem and the usage.
int playMain(const std::vector<std::string>& args,
             std::chrono::steady_clock::time_point processStart);

// The headless demo's arguments for `run`: the build's first scene (the splash) on, played by
// every autoplayer through the menus into a level until its outcome, at most 240 s, in `dataDir`.
std::vector<std::string> demoRunArguments(const std::filesystem::path& dataDir);
// Plain `convoy`.
int defaultCommand(std::chrono::steady_clock::time_point processStart);

} // namespace app
