/*
 * Plays a timeline against game time, applying at each update the keys passed since the previous
 * one. Both play() and an elapsed delay go through begin(), which binds tracks to objects and
 * applies the first keys; onUpdate() then advances to the length, where finish() raises the event.
 * Applying a key may stop or restart this player, so run_ changes at each start and end, and the
 * loops give up when it differs.
 */
#include "engine/anim/timeline_player.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace engine {

float TimelinePlayer::length() const {
    const Timeline* t = playing_ != nullptr ? playing_ : timeline.get();
    return t != nullptr ? t->length() : 0.0f;
}

double TimelinePlayer::now() const {
    return runtime().clock().time();
}

void TimelinePlayer::play() {
    if (!isActiveAndEnabled()) {
        log().warning(runtime().describe(*this) +
                      ": play ignored: the player is disabled or its object inactive");
        return;
    }
    if (!timeline) {
        log().warning(runtime().describe(*this) + ": timeline: not set; nothing to play");
        return;
    }
    // Cancels a delayed start still pending, which onUpdate() would otherwise begin on top of this
    // one.
    waiting_ = false;
    begin(now());
}

void TimelinePlayer::stop() {
    waiting_ = false;
    if (playing_ != nullptr) {
        // Has to come before playing_ is cleared, because stopSounds() reads its tracks.
        stopSounds();
        playing_ = nullptr;
        ++run_;
    }
    time_ = 0.0f;
}

// Jumps to the final state: the remaining activation keys are applied, transforms land at the
// length, and no sound starts. A start still waiting for its delay is made here first, so its keys
// apply too.
void TimelinePlayer::skipToEnd() {
    if (waiting_ && timeline) {
        waiting_ = false;
        playing_ = timeline.get();
        ++run_;
        bind();
        time_ = -1.0f;
    }
    if (playing_ == nullptr) {
        return;
    }
    if (advance(playing_->length(), false)) {
        stopSounds();
        finish();
    }
}

void TimelinePlayer::onEnable() {
    if (!playOnActivate) {
        return;
    }
    if (delay > 0.0f) {
        waiting_ = true;
        startsAt_ = now() + delay;
        time_ = 0.0f;
    } else {
        play();
    }
}

void TimelinePlayer::onDisable() {
    stop();
}

void TimelinePlayer::onUpdate() {
    if (waiting_ && now() >= startsAt_) {
        waiting_ = false;
        if (!timeline) {
            log().warning(runtime().describe(*this) + ": timeline: not set; nothing to play");
            return;
        }
        // Counts from the due time, not the current one: due at 11.0 and reached at 11.02, the
        // play is already 0.02 s in. The advance below repeats that time without firing a key
        // twice.
        begin(startsAt_);
    }
    if (playing_ == nullptr) {
        return;
    }
    const float elapsed = static_cast<float>(now() - startedAt_);
    const float length = playing_->length();
    // Clamping lets a step past the end still apply keys at the length: with length 6 and elapsed
    // 6.01 it advances to 6. A false result means this run is already over, so finish() must not
    // run.
    if (advance(elapsed < length ? elapsed : length, true) && elapsed >= length) {
        finish();
    }
}

void TimelinePlayer::begin(double startedAt) {
    playing_ = timeline.get();
    ++run_;
    startedAt_ = startedAt;
    bind();
    // Lies below the earliest key time, so that a key at 0 counts as not yet passed.
    time_ = -1.0f;
    advance(static_cast<float>(now() - startedAt_), true);
}

// Matches targets by name once per start, one per track at the same index; the first binding with
// the name wins. An unmatched track keeps an empty target, which applyKeys() skips.
void TimelinePlayer::bind() {
    const std::vector<TimelineTrack>& tracks = playing_->tracks();
    targets_.assign(tracks.size(), Target{});
    for (size_t i = 0; i < tracks.size(); ++i) {
        const TimelineTrack& track = tracks[i];
        const auto warn = [&](const std::string& problem) {
            log().warning(runtime().describe(*this) + ": bindings: timeline \"" + playing_->name() +
                          "\" track " + std::to_string(i) + " targets \"" + track.target + "\", " +
                          problem);
        };
        const auto bound = std::find_if(bindings.begin(), bindings.end(), [&](const auto& b) {
            return b && b->name() == track.target;
        });
        if (bound == bindings.end()) {
            warn("and no bound object has that name; the track does nothing");
            continue;
        }
        targets_[i].object = *bound;
        if (track.kind == TrackKind::Audio) {
            targets_[i].source = (*bound)->getRef<AudioSource>();
            if (!targets_[i].source) {
                warn("and '" + (*bound)->path() + "' has no AudioSource; the track plays nothing");
            }
        }
    }
}

bool TimelinePlayer::advance(float to, bool sound) {
    const uint32_t run = run_;
    const std::vector<TimelineTrack>& tracks = playing_->tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (!applyKeys(tracks[i], targets_[i], to, sound) || run != run_) {
            return false;
        }
    }
    // Moved only after the last track, since the tracks all compare their keys with the same
    // previous time.
    time_ = to;
    return true;
}

bool TimelinePlayer::applyKeys(const TimelineTrack& track, const Target& target, float to,
                               bool sound) {
    SceneObject* object = target.object.get();
    if (object == nullptr) {
        return true;
    }
    const uint32_t run = run_;
    if (track.kind == TrackKind::Transform) {
        glm::vec3 position;
        glm::quat rotation;
        sampleTransform(track, to, position, rotation);
        Transform& t = object->transform();
        t.setLocal(track.movesPosition ? position : t.localPosition(),
                   track.movesRotation ? rotation : t.localRotation());
        return true;
    }
    // Fires keys later than time_ and up to `to` inclusive: a step from 0.9 to 5.2 fires keys at 1
    // and 5 in order, while a step ending exactly at 1 leaves that key out of the next.
    for (const TimelineKey& key : track.keys) {
        if (key.time <= time_ || key.time > to) {
            continue;
        }
        if (track.kind == TrackKind::Activation) {
            object->setActive(key.active);
        } else if (AudioSource* source = target.source.get(); source != nullptr && sound) {
            source->clip = AssetRef<AudioClip>(key.clip);
            if (key.volume >= 0.0f) {
                source->volume = key.volume;
            }
            source->play();
        }
        // Checked before the next key because a nested start rebuilds targets_, which `target`
        // refers into.
        if (run != run_) {
            return false;
        }
    }
    return true;
}

// The state is settled before the event is raised, so a listener that calls play() starts a fresh
// run that nothing here overwrites.
void TimelinePlayer::finish() {
    time_ = playing_->length();
    playing_ = nullptr;
    ++run_;
    finished.raise();
}

// Stops a source only while it plays one of its own track's clips, so a different clip started by
// something else goes on. A natural end skips this and lets sounds ring out.
void TimelinePlayer::stopSounds() {
    const std::vector<TimelineTrack>& tracks = playing_->tracks();
    for (size_t i = 0; i < tracks.size() && i < targets_.size(); ++i) {
        AudioSource* source = targets_[i].source.get();
        if (tracks[i].kind != TrackKind::Audio || source == nullptr) {
            continue;
        }
        for (const TimelineKey& key : tracks[i].keys) {
            if (source->playingClip() == key.clip) {
                source->stop();
                break;
            }
        }
    }
}

void TimelinePlayer::describe(KindRegistry& registry) {
    registry.add<TimelinePlayer>("TimelinePlayer")
        .field("timeline", &TimelinePlayer::timeline)
        .field("bindings", &TimelinePlayer::bindings)
        .field("playOnActivate", &TimelinePlayer::playOnActivate)
        .field("delay", &TimelinePlayer::delay)
        .field("finished", &TimelinePlayer::finished)
        .op("play", &TimelinePlayer::play)
        .op("stop", &TimelinePlayer::stop)
        .op("skipToEnd", &TimelinePlayer::skipToEnd)
        .property("length", [](const TimelinePlayer& p) { return p.length(); })
        .property("time", [](const TimelinePlayer& p) { return p.time(); })
        .property("playing", [](const TimelinePlayer& p) { return p.isPlaying(); });
}

} // namespace engine
