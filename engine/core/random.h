#pragma once
// The runtime's one source of randomness, seeded per run so a run is reproducible from its seed
// and its input. Every draw goes through it and is counted, so two runs can be compared by the
// draws they made as well as by what they did.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void reseed(uint64_t seed) { engine_.seed(seed); }
    // A float in [min, max].
    float range(float min, float max) {
        ++draws_;
        return std::uniform_real_distribution<float>(min, max)(engine_);
    }
    // A double in [min, max].
    double range(double min, double max) {
        ++draws_;
        return std::uniform_real_distribution<double>(min, max)(engine_);
    }
    // An integer in [min, max), or min when the range is empty.
    int range(int min, int max) {
        ++draws_;
        return max <= min ? min : std::uniform_int_distribution<int>(min, max - 1)(engine_);
    }
    float value() { return range(0.0f, 1.0f); }
    // The draws made since the generator was made.
    uint64_t draws() const { return draws_; }

private:
    std::mt19937_64 engine_;
    uint64_t draws_ = 0;
};

} // namespace engine
