#pragma once
// A timeline: a length in seconds and tracks that act on named targets at given times. Timelines
// are assets ("@timeline/Intro"), read from assets/timelines/NAME.json; a timeline player binds
// each track's target name to an object of its scene and plays it (timeline_player.h).
//
//   {
//     "length": 6,
//     "tracks": [
//       {"target": "Truck", "kind": "activation",
//        "keys": [{"time": 1, "active": true}, {"time": 5, "active": false}]},
//       {"target": "Camera", "kind": "transform",
//        "keys": [{"time": 0, "position": [0, 2, -8], "rotation": [10, 0, 0]},
//                 {"time": 4, "position": [0, 2, 8], "rotation": [10, 180, 0]}]},
//       {"target": "Speaker", "kind": "audio",
//        "keys": [{"time": 2, "clip": "@clip/Explosion", "volume": 0.8}]}
//     ]
//   }
//
// activation: sets the target active or inactive when the time passes the key.
// transform:  moves the target's local position and rotation (Euler degrees) through the keys,
//             in straight lines and by the shorter turn between two keys, holding the first key's
//             values before it and the last one's after it. Every key of a track names the same
//             values (position, rotation or both).
// audio:      plays the clip on the target's audio source when the time passes the key, at the
//             key's volume (0..1) when it has one.
// Keys of a track are in time order, with times from 0 to the length.

#include "engine/scene/field_types.h"

#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetLibrary;
class AudioClip;
class Runtime;

enum class TrackKind { Activation, Transform, Audio };

struct TimelineKey {
    float time = 0.0f;
    // activation
    bool active = false;
    // transform
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // audio; a volume below 0 leaves the source's own.
    const AudioClip* clip = nullptr;
    float volume = -1.0f;
};

struct TimelineTrack {
    std::string target;
    TrackKind kind = TrackKind::Activation;
    bool movesPosition = false;
    bool movesRotation = false;
    std::vector<TimelineKey> keys;
};

class Timeline : public Asset {
public:
    Timeline(float length, std::vector<TimelineTrack> tracks)
        : length_(length), tracks_(std::move(tracks)) {}

    float length() const { return length_; }
    const std::vector<TimelineTrack>& tracks() const { return tracks_; }

private:
    float length_;
    std::vector<TimelineTrack> tracks_;
};

template <> struct AssetKindOf<Timeline> { static constexpr const char* name = "timeline"; };

// Where a transform track puts its target at `time`.
void sampleTransform(const TimelineTrack& track, float time, glm::vec3& position,
                     glm::quat& rotation);

// Null, with `error` set to one line naming the file and line, when the file has a problem.
// Clips are looked up in `assets`.
std::unique_ptr<Timeline> readTimelineFile(const std::filesystem::path& file, AssetLibrary& assets,
                                           std::string& error);

// Makes "@timeline/Name" read assets/timelines/Name.json on first use; a file with a problem logs
// its line and the timeline is missing.
void installTimelineProvider(Runtime& runtime);

} // namespace engine
