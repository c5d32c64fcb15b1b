#pragma once
// An audio clip: a named sound of a known length ("@clip/Explosion" in scene files). The runtime
// plays clips on audio sources; a clip names its sound file, which the desktop backend decodes
// when it plays it, so headless runs only read the file's length.
//
// assets/clips.json, when the game has one, is the list of clips, each with its sound file
// (relative to the assets folder) and its declared length:
//
//   {"clips": {"Explosion": {"file": "sounds/Explosion.ogg", "length": 1.8},
//              "Click": {"length": 0.1}}}
//
// A clip with a file that opens lasts as long as the file. A clip without a file, or whose file is
// missing or broken (one line in the log), is silent for its declared length (0 without one).
// A name missing from the list is no clip, so a misspelt clip in a scene is an error. Without the
// list, any plain name is a silent clip of the default length (runs and tests without sounds).

#include "engine/scene/field_types.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Log;
class Runtime;

class AudioClip : public Asset {
public:
    static constexpr float kDefaultLength = 1.0f;

    explicit AudioClip(float length = kDefaultLength, std::filesystem::path file = {})
        : length_(length), file_(std::move(file)) {}
    // Seconds of real time that the clip plays for, once.
    float length() const { return length_; }
    // The sound file, which opened when the clip was made; empty for a silent clip.
    const std::filesystem::path& file() const { return file_; }

private:
    float length_;
    std::filesystem::path file_;
};

// A clip as clips.json declares it.
struct ClipEntry {
    // Relative to the assets folder; empty for a silent clip.
    std::filesystem::path file;
    std::optional<float> length;
};
using ClipList = std::map<std::string, ClipEntry, std::less<>>;

template <> struct AssetKindOf<AudioClip> { static constexpr const char* name = "clip"; };

// The clips by name, from a clips.json file; null, with `error` set to one line, when the file has
// a problem.
std::optional<ClipList> readClipList(const std::filesystem::path& file, std::string& error);
// The clip `name` of the list: its file opened for its length, or silent when it has none or the
// file is missing or broken, which `error` then says in one line.
std::unique_ptr<AudioClip> makeClip(const ClipEntry& entry, const std::filesystem::path& assetsDir,
                                    std::string_view name, std::string& error);

// Makes "@clip/Name" resolve: from assets/clips.json when the game has one (a list with a problem
// logs its line and then has no clips; a clip's bad sound file logs its line when the clip is
// first used), otherwise any plain name at the default length.
void installClipProvider(Runtime& runtime);

} // namespace engine
