/*
 * Synthesises the game's sounds as mono float samples from sines, sawtooths and seeded noise. Each
 * generator fills a buffer at the given sample rate, and allSounds passes the result through
 * sound, which first fits it to its exact length and then scales it to its peak. Generators
 * therefore need not care about overall level, only about the balance of their parts. Noise and
 * filter state lives inside one generator call, so adding or reordering sounds leaves the others
 * unchanged.
 */
#include "tools/sounds/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sounds {

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// A generator of its own, so a sound is the same every run.
class Noise {
public:
    explicit Noise(uint32_t seed = 12345u) : state_(seed) {}
    float next() {
        // A linear congruential step; the unsigned arithmetic wraps at 32 bits by design.
        state_ = state_ * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in such a generator. The 24 left fit a float
        // exactly and map to -1 up to just under 1: a state of 0x80000000 gives 2^23 / 2^23 - 1 =
        // 0.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t state_;
};

// Equal temperament, where 12 semitones double the pitch: 0 gives 440 Hz, -12 gives 220 Hz and 3
// about 523 Hz.
float noteHz(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

std::vector<float> shot(int rate) {
    std::vector<float> out(static_cast<size_t>(rate * 0.22f));
    Noise noise;
    float low = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // A one-pole low-pass: `low` moves 35% of the way to each new noise value. A smaller
        // factor sounds duller, as the 0.06 in explosion does.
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
        low += 0.06f * (noise.next() - low);
        // Adding the filtered noise to the phase makes the 42 Hz tone waver instead of humming
        // steadily.
        const float rumble = std::sin(kTau * 42.0f * t + 3.0f * low) * std::exp(-t * 2.2f);
        // The 2.4 makes up for level lost in the heavy filtering. The last factor ramps up over
        // 2.5 ms, so the blast does not start with a jump.
        out[i] = (2.4f * low * std::exp(-t * 2.8f) + 0.6f * rumble) * std::min(1.0f, t * 400.0f);
    }
    return out;
}

std::vector<float> click(int rate) {
    std::vector<float> out(static_cast<size_t>(rate * 0.05f));
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // By the end at 0.05 s the decay is down to about 0.01, so the silence padded on
        // afterwards follows without an audible step.
        out[i] = 0.6f * std::sin(kTau * 1750.0f * t) * std::exp(-t * 90.0f);
    }
    return out;
}

// Notes one after the other, each a decaying mix of a tone and its octave.
std::vector<float> jingle(int rate, std::initializer_list<int> notes, float noteSeconds,
                          float lastSeconds) {
    // Every note but the last advances the clip by `noteSeconds`: four notes at 0.14 s with a last
    // one of 2.08 s make 3 * 0.14 + 2.08 = 2.5 s. `notes` must not be empty, as size() - 1 would
    // wrap.
    const size_t total =
        static_cast<size_t>(static_cast<float>(rate) *
                            (noteSeconds * static_cast<float>(notes.size() - 1) + lastSeconds));
    std::vector<float> out(total, 0.0f);
    size_t start = 0;
    int index = 0;
    for (const int note : notes) {
        const bool last = index == static_cast<int>(notes.size()) - 1;
        // Each earlier note rings for 1.6 steps, into the one after it, which is why samples are
        // added rather than assigned.
        const size_t length = static_cast<size_t>(static_cast<float>(rate) *
                                                  (last ? lastSeconds : noteSeconds * 1.6f));
        const float hz = noteHz(note);
        // The second test keeps a ringing note inside the buffer when the notes after it are
        // short.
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
    // Semitones from A4, played an octave lower by the `- 12` below: A minor, F, C and G major.
    const int chords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-2, 2, 5}};
    const size_t chordLength = static_cast<size_t>(rate * 2);
    std::vector<float> out(chordLength * 4, 0.0f);
    for (size_t c = 0; c < 4; ++c) {
        for (const int note : chords[c]) {
            const float hz = noteHz(note - 12);
            for (size_t i = 0; i < chordLength; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(rate);
                // Half a sine over the chord: 0 at the start, 1 after one second, 0 again at two.
                // The divisor must match the two seconds in `chordLength`.
                const float envelope = std::sin(std::numbers::pi_v<float> * t / 2.0f);
                out[c * chordLength + i] += 0.12f * envelope * std::sin(kTau * hz * t);
            }
        }
    }
    return out;
}

// Eight bars of a driving bass on eighth notes at 135 beats a minute, with hi-hat ticks: 128 / 9
// seconds, so that nine of them fill the track.
std::vector<float> gameplayLoop(int rate) {
    const float eighth = 60.0f / 135.0f / 2.0f;
    const int bass[8] = {-24, -24, -24, -21, -26, -26, -28, -28};
    // Cut to whole samples, about 9800 at 44.1 kHz; fitted pads any shortfall this leaves in the
    // full track.
    const size_t stepLength = static_cast<size_t>(static_cast<float>(rate) * eighth);
    const size_t steps = 64;
    std::vector<float> out(stepLength * steps, 0.0f);
    Noise noise;
    for (size_t s = 0; s < steps; ++s) {
        // Each bass note holds for a bar of eight steps: step 27 is in bar 3, so it plays -21,
        // about 131 Hz.
        const float hz = noteHz(bass[(s / 8) % 8]);
        for (size_t i = 0; i < stepLength; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            const float saw = 2.0f * std::fmod(hz * t, 1.0f) - 1.0f;
            // The hi-hat sounds on the odd steps, the off-beats, and noise is drawn only there.
            const float hat = (s % 2 == 1) ? noise.next() * std::exp(-t * 60.0f) : 0.0f;
            out[s * stepLength + i] = 0.22f * saw * std::exp(-t * 5.0f) + 0.08f * hat;
        }
    }
    return out;
}

// A clip of dry clicks: the hammer falling on an empty chamber.
std::vector<float> gunEmpty(int rate) {
    std::vector<float> out(static_cast<size_t>(rate * 0.2f), 0.0f);
    Noise noise(777u);
    // Two clicks 55 ms apart. The first has long died away when the second starts, but both run to
    // the end of the clip and are added together.
    for (const float at : {0.0f, 0.055f}) {
        const size_t first = static_cast<size_t>(at * static_cast<float>(rate));
        for (size_t i = first; i < out.size(); ++i) {
            const float t = static_cast<float>(i - first) / static_cast<float>(rate);
            const float ring = std::sin(kTau * 3100.0f * t) + 0.5f * std::sin(kTau * 5300.0f * t);
            out[i] += (0.6f * ring + 0.4f * noise.next()) * std::exp(-t * 260.0f);
        }
    }
    return out;
}

// A band-pass filter (a biquad with its peak at `hz`), for the resonances of a voice.
class BandPass {
public:
    // A higher `q` narrows the band, to roughly hz / q: 650 Hz at 5 passes about 130 Hz. `hz` must
    // stay below half of `rate`. Dividing by a0 up front saves doing so per sample.
    BandPass(float hz, float q, int rate) {
        const float w = kTau * hz / static_cast<float>(rate);
        const float alpha = std::sin(w) / (2.0f * q);
        const float a0 = 1.0f + alpha;
        b0_ = alpha / a0;
        a1_ = -2.0f * std::cos(w) / a0;
        a2_ = (1.0f - alpha) / a0;
    }
    float next(float x) {
        // In this filter the weight of the previous input is zero and that of the one before is
        // -b0, so b0_ serves for both and x1_ is kept only to become x2_.
        const float y = b0_ * x - b0_ * x2_ - a1_ * y1_ - a2_ * y2_;
        // The older value must be overwritten first, or both slots would hold the newest one.
        // Because of this history, each resonance needs its own object.
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    float b0_, a1_, a2_;
    float x1_ = 0.0f, x2_ = 0.0f, y1_ = 0.0f, y2_ = 0.0f;
};

// A foot on gravel: a soft heel thump and the scuff of grit under it.
std::vector<float> footstep(int rate, float seconds, uint32_t seed, float thumpHz) {
    std::vector<float> out(static_cast<size_t>(static_cast<float>(rate) * seconds));
    Noise noise(seed);
    float low = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        low += 0.25f * (noise.next() - low);
        const float thump = std::sin(kTau * thumpHz * t) * std::exp(-t * 45.0f);
        const float heel = low * std::exp(-t * 70.0f);
        // From 35 ms the same filtered noise swells up again, when the heel part has decayed to
        // under a tenth, so one step is heard as two contacts.
        const float roll = t > 0.035f ? 0.5f * low * std::exp(-(t - 0.035f) * 40.0f) : 0.0f;
        out[i] = (0.8f * thump + heel + roll) * std::min(1.0f, t * 2000.0f);
    }
    return out;
}

// A short "hup": a falling voiced buzz through two vowel resonances, with some breath.
std::vector<float> jumpGrunt(int rate) {
    const float seconds = 0.25f;
    std::vector<float> out(static_cast<size_t>(static_cast<float>(rate) * seconds));
    BandPass first(650.0f, 5.0f, rate);
    BandPass second(1100.0f, 6.0f, rate);
    Noise noise(4242u);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Falls from 175 Hz at the start to 115 Hz at the end.
        const float pitch = 175.0f - 60.0f * (t / seconds);
        // The phase is accumulated because the pitch changes; multiplying the current pitch by t
        // would bend it further than intended. Wrapping at 1 gives the sawtooth its period.
        phase = std::fmod(phase + pitch / static_cast<float>(rate), 1.0f);
        const float buzz = 2.0f * phase - 1.0f + 0.15f * noise.next();
        // Three parts multiplied: a rise over about 17 ms, a decay, and a fade to zero across the
        // last 25 ms.
        const float envelope =
            std::min(1.0f, t * 60.0f) * std::exp(-t * 9.0f) * std::min(1.0f, (seconds - t) * 40.0f);
        out[i] = envelope * (first.next(buzz) + 0.6f * second.next(buzz));
    }
    return out;
}

// Both feet coming down: a deep thud, grit kicked up, and a breath out.
std::vector<float> landing(int rate) {
    const float seconds = 0.22f;
    std::vector<float> out(static_cast<size_t>(static_cast<float>(rate) * seconds));
    Noise noise(909u);
    float low = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        low += 0.12f * (noise.next() - low);
        // Since the falling frequency is itself multiplied by t, the pitch heard drops twice as
        // fast as written, as 70 - 160t: from 70 Hz to about 35 Hz at 0.22 s.
        const float thud = std::sin(kTau * (70.0f - 80.0f * t) * t) * std::exp(-t * 22.0f);
        const float grit = 1.6f * low * std::exp(-t * 30.0f);
        out[i] =
            (thud + grit) * std::min(1.0f, t * 1500.0f) * std::min(1.0f, (seconds - t) * 60.0f);
    }
    return out;
}

// Wind over open country: noise through a low-pass whose opening swells and falls. The swells'
// periods divide the loop, and the noise's end is faded into its start, so the loop has no seam.
std::vector<float> ambience(int rate, float seconds) {
    const size_t length = static_cast<size_t>(static_cast<float>(rate) * seconds);
    // Two extra seconds are rendered past the loop's end to blend into its start. `seconds` must
    // be at least 2, or the blend would run past `out`.
    const size_t overlap = static_cast<size_t>(rate * 2);
    std::vector<float> wind(length + overlap);
    Noise noise(31337u);
    float low = 0.0f;
    float lower = 0.0f;
    for (size_t i = 0; i < wind.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Four and nine whole swells per loop, so in a 60 s loop they repeat every 15 s and about
        // 6.7 s. Both factors must stay whole numbers. The result lies between 0 and 1.
        const float swell = 0.5f + 0.3f * std::sin(kTau * t / seconds * 4.0f) +
                            0.2f * std::sin(kTau * t / seconds * 9.0f + 1.3f);
        // The swell moves the filter's factor between 0.01 and 0.05, so stronger wind is brighter
        // as well as louder.
        low += (0.01f + 0.04f * swell) * (noise.next() - low);
        lower += 0.02f * (low - lower);
        wind[i] = (0.6f + 0.4f * swell) * (low + 2.0f * lower);
    }
    std::vector<float> out(wind.begin(), wind.begin() + static_cast<std::ptrdiff_t>(length));
    for (size_t i = 0; i < overlap; ++i) {
        const float in = static_cast<float>(i) / static_cast<float>(overlap);
        // The first sample is wind[length], the one that followed the loop's last sample when
        // rendered, so the jump back is continuous. Over two seconds the mix moves to the loop's
        // own start.
        out[i] = wind[i] * in + wind[length + i] * (1.0f - in);
    }
    return out;
}

std::vector<float> repeated(const std::vector<float>& loop, size_t times) {
    std::vector<float> out;
    out.reserve(loop.size() * times);
    for (size_t i = 0; i < times; ++i) {
        out.insert(out.end(), loop.begin(), loop.end());
    }
    return out;
}

// Exactly `seconds` long: cut (with a few milliseconds' fade) or padded with silence.
std::vector<float> fitted(std::vector<float> samples, int rate, float seconds) {
    const size_t length = static_cast<size_t>(std::lround(static_cast<float>(rate) * seconds));
    if (samples.size() > length) {
        // 5 ms, or 220 samples at 44.1 kHz, and never more than the clip holds.
        const size_t fade = std::min(length, static_cast<size_t>(rate / 200));
        // Counting from i + 1 brings the factor to exactly 0 on the last sample kept.
        for (size_t i = 0; i < fade; ++i) {
            samples[length - fade + i] *=
                1.0f - static_cast<float>(i + 1) / static_cast<float>(fade);
        }
    }
    // Does both jobs: drops the samples past `length`, or adds zeros up to it.
    samples.resize(length, 0.0f);
    return samples;
}

// Peaking at `peak`, below full scale, so mixing a few stays clean.
std::vector<float> normalised(std::vector<float> samples, float peak) {
    float top = 0.0f;
    for (const float s : samples) {
        top = std::max(top, std::abs(s));
    }
    // A silent or empty clip has no peak to scale by and is returned as it is, avoiding a division
    // by zero.
    if (top > 0.0f) {
        for (float& s : samples) {
            s *= peak / top;
        }
    }
    return samples;
}

// Fitting comes first, so the peak is measured on the samples that remain and not on a part that
// was cut off.
Sound sound(std::string name, float seconds, float peak, std::vector<float> samples, int rate) {
    return Sound{std::move(name), seconds,
                 normalised(fitted(std::move(samples), rate, seconds), peak)};
}

} // namespace

std::vector<Sound> allSounds(int rate) {
    constexpr float kLoud = 0.8f;
    std::vector<Sound> out;
    // The loop is 8 s long, so 12 of them fill the 96 s exactly; a different length would cut the
    // music in mid-loop.
    out.push_back(sound("MainMenuMusic", 96.0f, kLoud, repeated(menuLoop(rate), 12), rate));
    out.push_back(sound("GameplayMusic", 128.0f, kLoud, repeated(gameplayLoop(rate), 9), rate));
    out.push_back(sound("ButtonClick", 0.12f, kLoud, click(rate), rate));
    out.push_back(
        sound("LevelComplete", 2.5f, kLoud, jingle(rate, {0, 4, 7, 12}, 0.14f, 2.08f), rate));
    out.push_back(
        sound("LevelFailed", 2.2f, kLoud, jingle(rate, {7, 3, 0, -5}, 0.22f, 1.54f), rate));
    // The shot is made 0.22 s long and cut to 0.14 s here, so it ends in the short fade from
    // fitted.
    out.push_back(sound("GunShot", 0.14f, kLoud, shot(rate), rate));
    out.push_back(sound("GunEmpty", 0.2f, kLoud, gunEmpty(rate), rate));
    out.push_back(sound("Explosion", 1.8f, kLoud, explosion(rate), rate));
    // Both lengths must agree: cutting or padding the wind would break the seamless join. Its
    // lower peak keeps it behind the other sounds.
    out.push_back(sound("Ambience", 60.0f, 0.4f, ambience(rate, 60.0f), rate));
    // The two steps differ in seed, length and thump pitch, so alternating them does not sound
    // like one sample repeated.
    out.push_back(sound("Footstep1", 0.18f, 0.5f, footstep(rate, 0.18f, 11u, 85.0f), rate));
    out.push_back(sound("Footstep2", 0.2f, 0.5f, footstep(rate, 0.2f, 23u, 72.0f), rate));
    out.push_back(sound("JumpGrunt", 0.25f, 0.6f, jumpGrunt(rate), rate));
    out.push_back(sound("Landing", 0.22f, 0.6f, landing(rate), rate));
    out.push_back(sound("PickUp", 0.3f, 0.6f, jingle(rate, {12, 19}, 0.08f, 0.22f), rate));
    out.push_back(sound("PathChime", 0.6f, 0.5f, jingle(rate, {7, 14, 19}, 0.12f, 0.36f), rate));
    return out;
}

} // namespace sounds
