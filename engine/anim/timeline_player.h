#pragma once
// A timeline player: plays a timeline on the objects of its scene, on scaled time (it stands
// still while the time scale is 0). Each track of the timeline acts on the bound object whose name
// is the track's target; an audio track plays on that object's audio source.
//
// It plays when a scene event or the game calls play(), or when its object becomes active if
// playOnActivate is set (after `delay` seconds of scaled time, when given). play() while playing
// starts again from 0. At the end it raises `finished`; stop() ends it where it is (the objects
// stay as they are, and sounds its audio tracks started stop); skipToEnd() jumps to the end, puts
// every object where the end leaves it without playing the skipped sounds, and raises `finished`.
// Deactivating the object stops it.

#include "engine/anim/timeline.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {

class AudioSource;

class TimelinePlayer : public Component {
public:
    AssetRef<Timeline> timeline;
    std::vector<Ref<SceneObject>> bindings;
    bool playOnActivate = false;
    float delay = 0.0f;
    SceneEvent finished;

    void play();
    void stop();
    void skipToEnd();

    bool isPlaying() const { return playing_ != nullptr; }
    // The timeline's length in seconds (0 without one).
    float length() const;
    // Seconds of the timeline played: 0 before playing and after a stop, the length at the end.
    float time() const { return time_ < 0.0f ? 0.0f : time_; }

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

    static void describe(KindRegistry& registry);

private:
    struct Target {
        Ref<SceneObject> object;
        Ref<AudioSource> source;
    };

    double now() const;
    void begin(double startedAt);
    void bind();
    // Applies every track from the time played so far up to `to`; false when what a track did
    // (deactivating this object, say) stopped or restarted the play.
    bool advance(float to, bool sound);
    bool applyKeys(const TimelineTrack& track, const Target& target, float to, bool sound);
    void finish();
    void stopSounds();

    // The timeline being played, so that changing the field takes effect at the next play().
    const Timeline* playing_ = nullptr;
    std::vector<Target> targets_;
    double startedAt_ = 0.0;
    double startsAt_ = 0.0;
    bool waiting_ = false;
    // Counts plays and stops, so that a track's effect that ends this play is noticed.
    uint32_t run_ = 0;
    // The time applied so far; below 0 before the first keys.
    float time_ = 0.0f;
};

} // namespace engine
