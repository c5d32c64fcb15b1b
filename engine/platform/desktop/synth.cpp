/*
 * Turns a clip's name into a kind of sound, and a kind into mono samples computed from sines, a
 * sawtooth and seeded noise. soundKindFor picks the kind; synthesise passes it to shape, which
 * calls one generator, and scales the result through normalised. The generators share no state:
 * each fills a buffer of its own, and those that need noise make their own Noise, so calls can
 * come in any order. Sample i stands for the time i / rate, so the rate must be above 0.
 */
#include "engine/platform/desktop/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace engine {

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
constexpr float kPeak = 0.8f;

// Finds a word anywhere in the name, even inside a longer one. Case counts, so the caller
// lower-cases the name first.
bool has(const std::string& name, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return name.find(w) != std::string::npos; });
}

// A generator of its own, so a sound is the same every run.
class Noise {
public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and vary better than the low bits of such a
        // generator. 0 becomes -1, and 2^24 - 1 becomes just under 1.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t state_ = 12345u;
};

// Twelve semitones double the frequency: 0 gives 440 Hz, 12 gives 880 and -12 gives 220.
float noteHz(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

std::vector<float> shot(int rate) {
    std::vector<float> out(static_cast<size_t>(rate * 0.22f));
    Noise noise;
    float low = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // A one-pole low-pass: low moves 35% of the way to each new noise value, which softens the
        // hiss. It has to carry over from one sample to the next.
        low += 0.35f * (noise.next() - low);
        const float crack = low * std::exp(-t * 28.0f);
        const float thump = std::sin(kTau * 95.0f * t) * std::exp(-t * 18.0f);
        out[i] = 0.7f * crack + 0.5f * thump;
    }
    return out;
}

std::vector<float> explosion(int rate) {
    std::vector<float> out(static_cast<size_t>(rate * 1.8f));
    Noise noise;
    float low = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // The smaller step keeps mostly the deep part of the noise, which also shifts the rumble's
        // phase below so that its pitch wavers.
        low += 0.06f * (noise.next() - low);
        const float rumble = std::sin(kTau * 42.0f * t + 3.0f * low) * std::exp(-t * 2.2f);
        // The last factor climbs from 0 to 1 in the first 2.5 ms, so the sound doesn't begin with
        // a jump.
        out[i] = (2.4f * low * std::exp(-t * 2.8f) + 0.6f * rumble) * std::min(1.0f, t * 400.0f);
    }
    return out;
}

std::vector<float> click(int rate) {
    std::vector<float> out(static_cast<size_t>(rate * 0.05f));
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        out[i] = 0.6f * std::sin(kTau * 1750.0f * t) * std::exp(-t * 90.0f);
    }
    return out;
}

// Notes one after the other, each a decaying mix of a tone and its octave.
std::vector<float> jingle(int rate, std::initializer_list<int> notes, float noteSeconds,
                          float lastSeconds) {
    // Each note but the last takes one slot of noteSeconds: four notes at 0.14 s with 0.7 s for
    // the last give 3 * 0.14 + 0.7 = 1.12 s.
    const size_t total =
        static_cast<size_t>(static_cast<float>(rate) *
                            (noteSeconds * static_cast<float>(notes.size() - 1) + lastSeconds));
    std::vector<float> out(total, 0.0f);
    size_t start = 0;
    int index = 0;
    for (const int note : notes) {
        const bool last = index == static_cast<int>(notes.size()) - 1;
        // An earlier note rings for 1.6 slots, on into the next one, which is why the samples
        // below are added and not assigned.
        const size_t length = static_cast<size_t>(static_cast<float>(rate) *
                                                  (last ? lastSeconds : noteSeconds * 1.6f));
        const float hz = noteHz(note);
        for (size_t i = 0; i < length && start + i < total; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            const float tone = std::sin(kTau * hz * t) + 0.3f * std::sin(kTau * hz * 2.0f * t);
            out[start + i] += 0.35f * tone * std::exp(-t * (last ? 2.5f : 6.0f));
        }
        start += static_cast<size_t>(static_cast<float>(rate) * noteSeconds);
        ++index;
    }
    return out;
}

// Four chords of two seconds, each note fading in and out within its chord, so the end meets
// the start.
std::vector<float> menuLoop(int rate) {
    const int chords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-2, 2, 5}};
    const size_t chordLength = static_cast<size_t>(rate * 2);
    std::vector<float> out(chordLength * 4, 0.0f);
    for (size_t c = 0; c < 4; ++c) {
        for (const int note : chords[c]) {
            const float hz = noteHz(note - 12);
            for (size_t i = 0; i < chordLength; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(rate);
                // Half a sine wave: 0 at t = 0, 1 at t = 1 and 0 again at t = 2. The 2 must match
                // the seconds in chordLength.
                const float envelope = std::sin(std::numbers::pi_v<float> * t / 2.0f);
                out[c * chordLength + i] += 0.12f * envelope * std::sin(kTau * hz * t);
            }
        }
    }
    return out;
}

// Eight bars of a driving bass on eighth notes at 140 beats a minute, with hi-hat ticks.
std::vector<float> gameplayLoop(int rate) {
    const float eighth = 60.0f / 140.0f / 2.0f;
    const int bass[8] = {-24, -24, -24, -21, -26, -26, -28, -28};
    const size_t stepLength = static_cast<size_t>(static_cast<float>(rate) * eighth);
    const size_t steps = 64;
    std::vector<float> out(stepLength * steps, 0.0f);
    Noise noise;
    for (size_t s = 0; s < steps; ++s) {
        // A bass note holds for a bar of eight steps: steps 24 to 31 give index 3, the -21.
        const float hz = noteHz(bass[(s / 8) % 8]);
        for (size_t i = 0; i < stepLength; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            const float saw = 2.0f * std::fmod(hz * t, 1.0f) - 1.0f;
            const float hat = (s % 2 == 1) ? noise.next() * std::exp(-t * 60.0f) : 0.0f;
            out[s * stepLength + i] = 0.22f * saw * std::exp(-t * 5.0f) + 0.08f * hat;
        }
    }
    return out;
}

std::vector<float> tone(int rate, float seconds) {
    std::vector<float> out(
        static_cast<size_t>(static_cast<float>(rate) * std::max(seconds, 0.01f)));
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Fades in over the first 0.02 s and out over the last: in a tone of 1 s, t = 0.99 gives
        // 0.01 * 50 = 0.5.
        const float fade = std::min({1.0f, t * 50.0f, (seconds - t) * 50.0f});
        out[i] = 0.2f * fade * std::sin(kTau * 523.25f * t);
    }
    return out;
}

} // namespace

// The first group with a match wins, so the order of the tests matters: "GameOver" has to meet
// "over" before "game", and "LevelComplete" has to meet "complete" before "level".
SoundKind soundKindFor(std::string_view clipName) {
    std::string name(clipName);
    // tolower is undefined for negative values other than EOF, so each character goes in as
    // unsigned char.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (has(name, {"explo", "blast", "bomb", "boom"})) {
        return SoundKind::Explosion;
    }
    if (has(name, {"shot", "shoot", "fire", "gun", "bullet"})) {
        return SoundKind::Shot;
    }
    if (has(name, {"click", "button", "tap"})) {
        return SoundKind::Click;
    }
    if (has(name, {"fail", "lose", "lost", "over"})) {
        return SoundKind::FailedJingle;
    }
    if (has(name, {"complete", "win", "success", "victory"})) {
        return SoundKind::CompleteJingle;
    }
    if (has(name, {"menu"})) {
        return SoundKind::MenuLoop;
    }
    if (has(name, {"gameplay", "game", "level", "music", "loop", "theme"})) {
        return SoundKind::GameplayLoop;
    }
    return SoundKind::Tone;
}

namespace {

// Every sound peaks at the same level, below full scale, so mixing a few stays clean.
std::vector<float> normalised(std::vector<float> samples) {
    float peak = 0.0f;
    for (const float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    // An empty or silent buffer has no peak to divide by and is returned as it is.
    if (peak > 0.0f) {
        for (float& s : samples) {
            s *= kPeak / peak;
        }
    }
    return samples;
}

std::vector<float> shape(SoundKind kind, int rate, float seconds) {
    switch (kind) {
    case SoundKind::Shot:
        return shot(rate);
    case SoundKind::Explosion:
        return explosion(rate);
    case SoundKind::Click:
        return click(rate);
    case SoundKind::CompleteJingle:
        return jingle(rate, {0, 4, 7, 12}, 0.14f, 0.7f);
    case SoundKind::FailedJingle:
        return jingle(rate, {7, 3, 0, -5}, 0.22f, 0.9f);
    case SoundKind::MenuLoop:
        return menuLoop(rate);
    case SoundKind::GameplayLoop:
        return gameplayLoop(rate);
    case SoundKind::Tone:
        return tone(rate, seconds);
    }
    return {};
}

} // namespace

// Because of the scaling, the gains inside a generator set only the balance of its parts, not how
// loud the sound ends up.
std::vector<float> synthesise(SoundKind kind, int rate, float seconds) {
    return normalised(shape(kind, rate, seconds));
}

} // namespace engine
