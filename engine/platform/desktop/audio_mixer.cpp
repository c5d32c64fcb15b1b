/*
 * Keeps a clip cursor and a ring of one-shot cursors per voice, and sums them into a buffer on
 * demand. A cursor with null samples is idle: starting a sound fills one, and mix() advances it
 * and clears it at its end.
 */
#include "engine/platform/desktop/audio_mixer.h"

#include <algorithm>

namespace engine {

AudioMixer::Voice& AudioMixer::voice(VoiceId id) {
    // Ids index the vector directly; growing it invalidates references taken earlier.
    if (id >= voices_.size()) {
        voices_.resize(id + 1);
    }
    return voices_[id];
}

void AudioMixer::play(VoiceId id, const std::vector<float>* samples, float volume, bool loop) {
    Voice& v = voice(id);
    v.own = {samples, 0, 1.0f, 0};
    v.loop = loop;
    v.volume = volume;
}

void AudioMixer::playOneShot(VoiceId id, const std::vector<float>* samples, float volumeScale) {
    Voice& v = voice(id);
    Cursor* slot = &v.shots[0];
    for (Cursor& c : v.shots) {
        if (c.samples == nullptr) {
            slot = &c;
            break;
        }
        // Serials grow with each one-shot, so with no idle cursor the smallest marks the oldest.
        if (c.serial < slot->serial) {
            slot = &c;
        }
    }
    *slot = {samples, 0, volumeScale, ++serial_};
}

void AudioMixer::stop(VoiceId id) {
    Voice& v = voice(id);
    v.own = {};
    v.shots.fill({});
}

void AudioMixer::setVolume(VoiceId id, float volume) {
    voice(id).volume = volume;
}

bool AudioMixer::playing(VoiceId id) const {
    return id < voices_.size() && voices_[id].own.samples != nullptr;
}

void AudioMixer::mix(float* out, size_t frames) {
    std::fill(out, out + frames, 0.0f);
    const auto add = [&](Cursor& c, float gain, bool loop) {
        if (c.samples == nullptr || c.samples->empty()) {
            c.samples = nullptr;
            return;
        }
        const std::vector<float>& s = *c.samples;
        for (size_t i = 0; i < frames; ++i) {
            // A looping clip of 3 samples asked for 5 frames gives samples 0, 1, 2, 0, 1.
            if (c.position >= s.size()) {
                if (!loop) {
                    c.samples = nullptr;
                    return;
                }
                c.position = 0;
            }
            out[i] += s[c.position++] * gain;
        }
    };
    for (Voice& v : voices_) {
        const float gain = v.volume * listener_;
        add(v.own, gain, v.loop);
        for (Cursor& shot : v.shots) {
            add(shot, gain * shot.scale, false);
        }
    }
    // Clamped after summing, so voices at 0.75 and 0.5 give 1.
    for (size_t i = 0; i < frames; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

} // namespace engine
