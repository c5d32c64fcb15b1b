/*
 * Tracks what a source plays as end times on the audio model's clock, and passes each change on to
 * the backend. The backend never reports back: whether something still sounds is worked out by
 * comparing those times with now. Both ways of starting a sound go through readyToPlay, which
 * takes a voice on first use; the source then keeps that voice until onDestroy gives it back.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace engine {

AudioSystem& AudioSource::audio() const {
    return runtime().model<AudioSystem>();
}

float AudioSource::clampedVolume() const {
    return std::clamp(volume, 0.0f, 1.0f);
}

bool AudioSource::readyToPlay(const char* what) {
    if (!isActiveAndEnabled()) {
        if (!warnedOff_) {
            warnedOff_ = true;
            log().warning(runtime().describe(*this) + ": " + what +
                          " ignored: the source is disabled or its object inactive");
        }
        return false;
    }
    warnedOff_ = false;
    if (voice_ == kNoVoice) {
        voice_ = audio().acquireVoice(*this);
    }
    return true;
}

void AudioSource::play() {
    // Readiness comes before the clip test, so an inactive source without a clip logs its line
    // instead of stopping.
    if (!readyToPlay("play")) {
        return;
    }
    if (!clip) {
        stop();
        return;
    }
    AudioSystem& system = audio();
    current_ = clip.get();
    startedAt_ = system.now();
    // A 1.8 second clip started at 10.0 ends at 11.8. A looping one ends at infinity, so it plays
    // until stop() clears current_.
    endsAt_ = loop ? kForever : startedAt_ + current_->length();
    sentVolume_ = clampedVolume();
    system.backend().play(voice_, *current_, sentVolume_, loop);
    traceSound(*current_, sentVolume_, false);
}

void AudioSource::stop() {
    // isPlaying() reads the fields cleared below, so it has to be asked first. A voice whose
    // sounds have run out gets no backend call.
    if (voice_ != kNoVoice && isPlaying()) {
        audio().backend().stop(voice_);
    }
    current_ = nullptr;
    oneShotsEndAt_ = 0.0;
}

void AudioSource::playOneShot(AssetRef<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !readyToPlay("playOneShot")) {
        return;
    }
    AudioSystem& system = audio();
    // The backend scales a one-shot by the voice's volume, so a pending change must reach it
    // first. With volume 0.8 and scale 0.5 the trace then shows 0.4.
    sendVolume(system.backend());
    const float scale = std::clamp(volumeScale, 0.0f, 1.0f);
    system.backend().playOneShot(voice_, *oneShot, scale);
    // Only the latest end is kept: after a 3 second one-shot at 10.0, a 0.1 second one at 11.0
    // leaves the end at 13.0.
    oneShotsEndAt_ = std::max(oneShotsEndAt_, system.now() + oneShot->length());
    traceSound(*oneShot, scale * sentVolume_, true);
}

bool AudioSource::isPlaying() const {
    // Zero means no one-shot since the last stop. A finished one leaves its old end time behind,
    // so the comparison below is still needed.
    if (current_ == nullptr && oneShotsEndAt_ == 0.0) {
        return false;
    }
    const double now = audio().now();
    return (current_ != nullptr && now < endsAt_) || now < oneShotsEndAt_;
}

const AudioClip* AudioSource::playingClip() const {
    return current_ != nullptr && audio().now() < endsAt_ ? current_ : nullptr;
}

void AudioSource::onStart() {
    if (playOnCreate) {
        play();
    }
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    if (voice_ != kNoVoice) {
        audio().releaseVoice(voice_);
        // The number may go to another source after release, so forgetting it keeps later calls
        // here from touching that source's voice.
        voice_ = kNoVoice;
    }
}

void AudioSource::sendVolume(AudioBackend& backend) {
    const float v = clampedVolume();
    // sentVolume_ starts at -1, which no clamped volume equals, so a new voice's first call here
    // sends its volume.
    if (voice_ != kNoVoice && v != sentVolume_) {
        sentVolume_ = v;
        backend.setVolume(voice_, v);
    }
}

void AudioSource::traceSound(const AudioClip& sound, float at, bool oneShot) {
    Trace& trace = runtime().trace();
    if (trace.enabled()) {
        trace.write("sound", {{"source", object().path()},
                              {"clip", sound.name()},
                              {"volume", at},
                              {"oneShot", oneShot}});
    }
}

void AudioSource::describe(KindRegistry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnCreate", &AudioSource::playOnCreate)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("playOneShot", &AudioSource::playOneShot)
        .property("playing", [](const AudioSource& s) { return s.isPlaying(); })
        .property("playingClip", [](const AudioSource& s) {
            const AudioClip* c = s.playingClip();
            return c != nullptr ? Json(c->name()) : Json();
        });
}

} // namespace engine
