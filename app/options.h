#pragma once
// The command line of `convoy`: parsing into options, and the usage text. See docs/cli.md.

#include "engine/setup.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The scene `--level` plays when no --scene is given.
inline constexpr const char* kGameplayScene = "1.Gameplay";

struct RunOptions {
    bool headless = false;
    std::string scene;
    double seconds = -1.0;
    int64_t frames = -1;
    uint64_t seed = 1;
    std::filesystem::path dataDir;
    std::filesystem::path trace;
    std::vector<std::string> watches;
    bool stats = false;
    // The input script a headless run plays (--input).
    std::filesystem::path input;
    // --screen, --safe-area, --offline, --memory-mb.
    engine::HeadlessOptions headlessOptions;
    // The autoplayers to bring in (--autoplay), by name; see app/autoplay.h.
    std::vector<std::string> autoplay;
    // --until: what ends the run besides its limits.
    enum class Until { Limits, Outcome } until = Until::Limits;
    // --level: the gameplay level to try, in a scratch copy of the store; -1 for none.
    int level = -1;
    // --record FILE: write a replay of the run; --replay FILE: play one (docs/replay.md).
    std::filesystem::path record;
    std::filesystem::path replay;
};

struct CheckOptions {
    std::vector<std::filesystem::path> paths;
};

struct SettingsOptions {
    std::string action; // list, get, set
    std::string key;
    std::string value;
    enum class Type { Auto, Int, Float } type = Type::Auto;
    std::filesystem::path dataDir;
};

struct AnalyticsOptions {
    std::filesystem::path dataDir;
};

struct KindsOptions {
    // Empty: every kind.
    std::string kind;
    bool json = false;
};

// `convoy balance`: the levels of a gameplay scene played by the autoplayers (docs/levels.md).
struct BalanceOptions {
    std::string scene = kGameplayScene;
    // The levels to play, ends included; -1 for the scene's last.
    int firstLevel = 0;
    int lastLevel = -1;
    // Seeds 1 to `seeds`, each level and mode once.
    int seeds = 3;
    // Seconds of unscaled game time after which a run without an outcome counts as lost.
    double limit = 900.0;
    // Runs at a time; 0 for one a core.
    int jobs = 0;
    bool json = false;
    bool check = false;
};

struct Options {
    enum class Command {
        Run,
        Check,
        Settings,
        Analytics,
        Kinds,
        Balance,
        Help
    } command = Command::Help;
    std::filesystem::path assetsDir;
    RunOptions run;
    CheckOptions check;
    SettingsOptions settings;
    AnalyticsOptions analytics;
    KindsOptions kinds;
    BalanceOptions balance;
};

// Null, with `error` saying what is wrong, for bad arguments.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// [SECTION] What the parsers of `run` and `play` share

// User input as an error line quotes it: cut to a short prefix, at a character's start, with
// "..." after the cut, so that a pasted page still makes one readable line.
std::string echo(std::string_view input);

// A numeric option's value and its documented range (docs/cli.md); `what` is what the error
// line says the option expects ("a number of seconds").
template <class T> struct NumberRange {
    const char* what;
    T min;
    T max;
};

inline constexpr NumberRange<double> kSecondsRange{"a number of seconds", 0.0, 1'000'000.0};
inline constexpr NumberRange<int64_t> kFramesRange{"a whole number", 0, 60'000'000};
inline constexpr NumberRange<uint64_t> kSeedRange{"a whole number", 0, UINT64_MAX};
inline constexpr NumberRange<int> kMemoryRange{"a whole number of megabytes", 1, 1'048'576};
inline constexpr NumberRange<double> kRateRange{"a rate", 0.0, 1.0};
inline constexpr NumberRange<double> kLatencyRange{"a number of seconds", 0.0, 3'600.0};
inline constexpr NumberRange<int> kLevelRange{"a level number", 0, 1'000'000};
inline constexpr NumberRange<int> kSeedsRange{"a whole number of seeds", 1, 1'000};
inline constexpr NumberRange<int> kJobsRange{"a whole number of runs", 1, 1'024};
// A side of the screen or the window, in pixels.
inline constexpr int kMaxScreenSide = 16'384;

// The whole of `text` as a number in min..max (finite, for a float).
template <class T> bool parseNumberIn(std::string_view text, T min, T max, T& out);

// `text`, the value of `option`, as a number in `range`; false, with `error` naming the option,
// the range and (cut) the text, when it is not one.
template <class T>
bool parseNumberOption(std::string_view option, std::string_view text, const NumberRange<T>& range,
                       T& out, std::string& error);

// "WxH", both whole numbers from 1 to kMaxScreenSide.
bool parseScreenSize(std::string_view text, int& width, int& height);

const char* usage();

// $XDG_DATA_HOME/convoy, else ~/.local/share/convoy.
std::filesystem::path defaultDataDir();
// --assets, else $CONVOY_ASSETS, else the source tree's assets.
std::filesystem::path resolveAssetsDir(const std::filesystem::path& given);

} // namespace app
