#pragma once
// An audio clip: a named sound of a known length ("@clip/Explosion" in scene files). The runtime
// plays clips on audio sources; the desktop backend makes the sound itself, so clips carry no
// samples, only what playing them needs.
//
// assets/clips.json, when the game has one, is the list of clips and their lengths:
//
//   {"clips": {"Explosion": {"length": 1.8}, "Click": {"length": 0.1}}}
//
// Then a name missing from it is no clip, so a misspelt clip in a scene is an error. Without the
// file, any plain name is a clip of the default length (runs and tests without a sound list).

#include "engine/scene/field_types.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Log;
class Runtime;

class AudioClip : public Asset {
public:
    static constexpr float kDefaultLength = 1.0f;

    explicit AudioClip(float length = kDefaultLength) : length_(length) {}
    // Seconds of real time that the clip plays for, once.
    float length() const { return length_; }

private:
    float length_;
};

template <> struct AssetKindOf<AudioClip> { static constexpr const char* name = "clip"; };

// The clips' lengths by name, from a clips.json file; null, with `error` set to one line, when the
// file has a problem.
std::optional<std::map<std::string, float, std::less<>>>
readClipList(const std::filesystem::path& file, std::string& error);

// Makes "@clip/Name" resolve: from assets/clips.json when the game has one (a file with a problem
// logs its line and then has no clips), otherwise any plain name at the default length.
void installClipProvider(Runtime& runtime);

} // namespace engine
