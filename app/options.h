#pragma once
// The command line of `convoy`: parsing into options, and the usage text. See docs/cli.md.

#include "engine/setup.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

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

struct Options {
    enum class Command { Run, Check, Settings, Analytics, Kinds, Help } command = Command::Help;
    std::filesystem::path assetsDir;
    RunOptions run;
    CheckOptions check;
    SettingsOptions settings;
    AnalyticsOptions analytics;
    KindsOptions kinds;
};

// Null, with `error` saying what is wrong, for bad arguments.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

const char* usage();

// $XDG_DATA_HOME/convoy, else ~/.local/share/convoy.
std::filesystem::path defaultDataDir();
// --assets, else $CONVOY_ASSETS, else the source tree's assets.
std::filesystem::path resolveAssetsDir(const std::filesystem::path& given);

} // namespace app
