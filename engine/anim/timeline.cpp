/*
 * Turns timeline JSON into a checked Timeline and computes where a transform track puts its target
 * at a given time. The provider finds the file by name, and TimelineReader walks it from the
 * length down through tracks to keys, throwing at the first problem with its place in the JSON.
 * readTimelineFile catches that and hands back a message. The checks made while reading are what
 * playback relies on: each track has at least one key, times never go backwards, and keys lie
 * within the length.
 */
#include "engine/anim/timeline.h"

#include "engine/audio/audio_clip.h"
#include "engine/data/asset_file.h"
#include "engine/scene/assets.h"
#include "engine/scene/runtime.h"
#include "engine/scene/transform.h"

#include <sstream>

namespace engine {

namespace {

// Stream output keeps messages short: 1.5 prints as 1.5, where std::to_string would give 1.500000.
std::string text(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Serves one file at a time. The length is kept as a member because the time check of each key
// needs it, far below the place where it is read.
class TimelineReader {
public:
    explicit TimelineReader(AssetLibrary& assets) : assets_(assets) {}

    std::unique_ptr<Timeline> read(const AssetJson& root) {
        assetObject(root, "", {"length", "tracks"});
        // Must be read before the tracks: readTime compares with length_, which starts at 0 and
        // would refuse any key later than that.
        length_ = assetNumber(assetMember(root, "length", ""), "/length");
        if (length_ <= 0.0f) {
            throw AssetFileError("/length", "a timeline's length is a number of seconds above 0");
        }
        const AssetJson& tracks = assetArray(assetMember(root, "tracks", ""), "/tracks");
        std::vector<TimelineTrack> out;
        for (size_t i = 0; i < tracks.size(); ++i) {
            out.push_back(readTrack(tracks[i], assetPointer("/tracks", i)));
        }
        return std::make_unique<Timeline>(length_, std::move(out));
    }

private:
    TimelineTrack readTrack(const AssetJson& v, const std::string& at) {
        assetObject(v, at, {"target", "kind", "keys"});
        TimelineTrack track;
        track.target = assetString(assetMember(v, "target", at), assetPointer(at, "target"));
        if (track.target.empty()) {
            throw AssetFileError(assetPointer(at, "target"),
                                 "a track names its target: the name a player binds");
        }
        const std::string kindAt = assetPointer(at, "kind");
        const std::string& kind = assetString(assetMember(v, "kind", at), kindAt);
        if (kind == "activation") {
            track.kind = TrackKind::Activation;
        } else if (kind == "transform") {
            track.kind = TrackKind::Transform;
        } else if (kind == "audio") {
            track.kind = TrackKind::Audio;
        } else {
            throw AssetFileError(kindAt, "expected \"activation\", \"transform\" or \"audio\", "
                                         "found \"" +
                                             kind + "\"");
        }
        const std::string keysAt = assetPointer(at, "keys");
        const AssetJson& keys = assetArray(assetMember(v, "keys", at), keysAt);
        // Sampling takes the first or last key without checking for an empty list, so an empty
        // track must be stopped here.
        if (keys.empty()) {
            throw AssetFileError(keysAt, "a track needs at least one key");
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            // The track is passed while it is still being filled. During the call its key list
            // holds just the earlier keys, which is how readTime finds the previous time and
            // readPose recognises the first key.
            track.keys.push_back(readKey(keys[i], assetPointer(keysAt, i), track));
        }
        return track;
    }

    // The kind decides which members a key may carry, so the track's kind must be set before its
    // keys are read. Members of the other kinds keep their defaults.
    TimelineKey readKey(const AssetJson& v, const std::string& at, TimelineTrack& track) {
        TimelineKey key;
        switch (track.kind) {
        case TrackKind::Activation:
            assetObject(v, at, {"time", "active"});
            key.active = assetBool(assetMember(v, "active", at), assetPointer(at, "active"));
            break;
        case TrackKind::Transform:
            assetObject(v, at, {"time", "position", "rotation"});
            readPose(v, at, track, key);
            break;
        case TrackKind::Audio:
            assetObject(v, at, {"time", "clip", "volume"});
            key.clip = readClip(assetMember(v, "clip", at), assetPointer(at, "clip"));
            // Without a volume the key keeps -1, which tells the player to leave the source's
            // volume alone.
            if (v.contains("volume")) {
                key.volume = assetNumber(v["volume"], assetPointer(at, "volume"), 0.0f, 1.0f);
            }
            break;
        }
        key.time = readTime(assetMember(v, "time", at), assetPointer(at, "time"), track);
        return key;
    }

    float readTime(const AssetJson& v, const std::string& at, const TimelineTrack& track) const {
        const float time = assetNumber(v, at);
        if (time < 0.0f) {
            throw AssetFileError(at, "a key's time is 0 or more, found " + text(time));
        }
        // A key exactly at the length is accepted; the player still reaches it because it advances
        // to the length before finishing.
        if (time > length_) {
            throw AssetFileError(at,
                                 text(time) + " is past the timeline's length " + text(length_));
        }
        // Equal times pass, so two keys at 2 seconds are allowed and take effect in file order.
        if (!track.keys.empty() && time < track.keys.back().time) {
            throw AssetFileError(at, "keys go in time order: " + text(time) + " comes after " +
                                         text(track.keys.back().time));
        }
        return time;
    }

    static void readPose(const AssetJson& v, const std::string& at, TimelineTrack& track,
                         TimelineKey& key) {
        const bool position = v.contains("position");
        const bool rotation = v.contains("rotation");
        // The first key settles which values the track moves, and later keys must match it.
        // Otherwise sampling would blend towards the default position or rotation of a key that
        // never named one.
        if (track.keys.empty()) {
            if (!position && !rotation) {
                throw AssetFileError(at, "a transform key has \"position\", \"rotation\" or both");
            }
            track.movesPosition = position;
            track.movesRotation = rotation;
        } else if (position != track.movesPosition || rotation != track.movesRotation) {
            throw AssetFileError(at, std::string("every key of a transform track names the same "
                                                 "values as its first: ") +
                                         (track.movesPosition && track.movesRotation
                                              ? "position and rotation"
                                          : track.movesPosition ? "position"
                                                                : "rotation"));
        }
        if (position) {
            key.position = assetVector3(v["position"], assetPointer(at, "position"));
        }
        if (rotation) {
            // Converted once at load, so sampling can turn between quaternions directly.
            key.rotation = quatFromEuler(assetVector3(v["rotation"], assetPointer(at, "rotation")));
        }
    }

    const AudioClip* readClip(const AssetJson& v, const std::string& at) {
        std::string_view kind;
        std::string_view name;
        const std::string& ref = assetString(v, at);
        if (!parseAssetReference(ref, kind, name) || kind != AssetKindOf<AudioClip>::name) {
            throw AssetFileError(at, "expected a clip \"@clip/Name\", found \"" + ref + "\"");
        }
        // The key stores a plain pointer and does not own the clip, so the clip must stay alive as
        // long as the timeline is used.
        const AudioClip* clip = assets_.find<AudioClip>(name);
        if (clip == nullptr) {
            throw AssetFileError(at, "no clip \"" + std::string(name) + "\"");
        }
        return clip;
    }

    AssetLibrary& assets_;
    float length_ = 0.0f;
};

} // namespace

// Needs at least one key. It writes both outputs whatever the track moves; the caller picks the
// ones to use by movesPosition and movesRotation.
void sampleTransform(const TimelineTrack& track, float time, glm::vec3& position,
                     glm::quat& rotation) {
    const std::vector<TimelineKey>& keys = track.keys;
    size_t next = 0;
    // Stops at the first key later than the time. With several keys at the same time the last of
    // them is taken, which makes a jump.
    while (next < keys.size() && keys[next].time <= time) {
        ++next;
    }
    // Before the first key or from the last one on there is no pair to blend, so the nearest key's
    // pose is held. A track with one key always ends here.
    if (next == 0 || next == keys.size()) {
        const TimelineKey& held = next == 0 ? keys.front() : keys.back();
        position = held.position;
        rotation = held.rotation;
        return;
    }
    const TimelineKey& a = keys[next - 1];
    const TimelineKey& b = keys[next];
    // The search guarantees a.time <= time < b.time, so the divisor is above zero. With keys at 0
    // and 4 seconds, time 1 gives 0.25, and a z going from -8 to 8 comes out at -4.
    const float f = (time - a.time) / (b.time - a.time);
    position = glm::mix(a.position, b.position, f);
    rotation = glm::slerp(a.rotation, b.rotation, f);
}

std::unique_ptr<Timeline> readTimelineFile(const std::filesystem::path& file, AssetLibrary& assets,
                                           std::string& error) {
    auto asset = AssetFile::read(file, error);
    if (!asset) {
        return nullptr;
    }
    try {
        // The reader lives just for this call; the finished timeline does not refer to it.
        return TimelineReader(assets).read(asset->root());
    } catch (const AssetFileError& e) {
        error = asset->describe(e);
        return nullptr;
    }
}

void installTimelineProvider(Runtime& runtime) {
    Runtime* rt = &runtime;
    runtime.assets().addKind("timeline", [rt](std::string_view name) -> std::unique_ptr<Asset> {
        const auto file = findAssetFile(rt->config().assetsDir, "timelines", name);
        if (file.empty()) {
            return nullptr;
        }
        std::string error;
        // The same library is asked for clips from inside this load, so it must accept a lookup of
        // another kind while a timeline is being made.
        auto timeline = readTimelineFile(file, rt->assets(), error);
        if (!timeline) {
            rt->log().error(error);
        }
        return timeline;
    });
}

} // namespace engine
