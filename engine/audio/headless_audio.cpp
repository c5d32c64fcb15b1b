/*
 * Stands in for a sound device by writing down what each voice was told, with the clock's time.
 * Calls that change a voice, apart from release(), reach it through slot(), which makes or resets
 * the entry when needed; the queries go through voice(), which makes nothing. Nothing ends by
 * itself: whether a clip still sounds is worked out from its start and length when asked.
 */
#include "engine/audio/headless_audio.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/time/clock.h"

#include <algorithm>

namespace engine {

const HeadlessAudio::Voice* HeadlessAudio::voice(VoiceId id) const {
    return id < voices_.size() && live_[id] ? &voices_[id] : nullptr;
}

bool HeadlessAudio::playing(VoiceId id) const {
    const Voice* v = voice(id);
    return v != nullptr && v->clip != nullptr &&
           (v->loop || clock_.realTime() < v->startedAt + v->clip->length());
}

float HeadlessAudio::heardVolume(VoiceId id) const {
    const Voice* v = voice(id);
    return v != nullptr ? v->volume * listenerVolume_ : 0.0f;
}

// A first call for number 5 makes entries 0 to 5, with only 5 live. A released entry keeps its old
// state until its number is used again, and is wiped here so that the next source does not inherit
// it. Growing moves the voices, so the reference is good only until the next call.
HeadlessAudio::Voice& HeadlessAudio::slot(VoiceId id) {
    if (id >= voices_.size()) {
        voices_.resize(id + 1);
        live_.resize(id + 1, false);
    }
    if (!live_[id]) {
        voices_[id] = Voice{};
        live_[id] = true;
    }
    return voices_[id];
}

void HeadlessAudio::note(const Play& play) {
    // At 1024 notes the oldest 512 go in one move, so the next 512 are appended without shifting
    // the rest.
    if (record_.size() == kRecordLimit) {
        record_.erase(record_.begin(), record_.begin() + kRecordLimit / 2);
    }
    record_.push_back(play);
}

void HeadlessAudio::play(VoiceId voice, const AudioClip& clip, float volume, bool loop) {
    Voice& v = slot(voice);
    v.clip = &clip;
    v.volume = volume;
    v.loop = loop;
    v.startedAt = clock_.realTime();
    note({voice, &clip, volume, false, v.startedAt});
}

void HeadlessAudio::playOneShot(VoiceId voice, const AudioClip& clip, float volumeScale) {
    Voice& v = slot(voice);
    const double now = clock_.realTime();
    // Finished one-shots are dropped only here and in stop(), so the list may hold ended ones in
    // between.
    std::erase_if(v.oneShots,
                  [now](const OneShot& s) { return now >= s.startedAt + s.clip->length(); });
    v.oneShots.push_back({&clip, volumeScale, now});
    note({voice, &clip, volumeScale, true, now});
}

void HeadlessAudio::stop(VoiceId voice) {
    Voice& v = slot(voice);
    v.clip = nullptr;
    v.oneShots.clear();
}

void HeadlessAudio::setVolume(VoiceId voice, float volume) {
    slot(voice).volume = volume;
}

void HeadlessAudio::release(VoiceId voice) {
    if (voice < live_.size()) {
        live_[voice] = false;
    }
}

HeadlessAudio& headlessAudio(Runtime& runtime) {
    // The cast to a reference throws std::bad_cast when the backend is of another type.
    return dynamic_cast<HeadlessAudio&>(runtime.model<AudioSystem>().backend());
}

} // namespace engine
