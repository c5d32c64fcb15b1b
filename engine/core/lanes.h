#pragma once
// Four floats worked on at once, for the few sums on 3-vectors that every moving object goes
// through each step (its world place, its collider's bounds). glm's vector arithmetic is scalar;
// these are the compiler's own vector types, which become SSE on x86-64 and NEON on arm64. A
// 3-vector rides in the first three lanes; what the fourth holds is never read back as part of one.
//
// Sums are written in the order glm writes them, so the results are the same to the bit.

#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>

namespace engine::lanes {

using Lanes = float __attribute__((vector_size(16)));
using Mask = int __attribute__((vector_size(16)));

static_assert(sizeof(glm::vec4) == sizeof(Lanes));

inline Lanes load(const glm::vec4& v) {
    Lanes l;
    std::memcpy(&l, &v, sizeof l);
    return l;
}

// The four floats that start at `p`.
inline Lanes loadAt(const void* p) {
    Lanes l;
    std::memcpy(&l, p, sizeof l);
    return l;
}

inline Lanes load(const glm::vec3& v) {
    return Lanes{v.x, v.y, v.z, 0.0f};
}

inline glm::vec3 toVec3(Lanes l) {
    return {l[0], l[1], l[2]};
}

// Stores the lanes as a column of an affine matrix: w is 0 for an axis, 1 for the translation.
inline void storeColumn(Lanes l, float w, glm::vec4& column) {
    l[3] = w;
    std::memcpy(&column, &l, sizeof l);
}

// Whether a comparison held in all four lanes.
inline bool all(Mask m) {
    uint64_t halves[2];
    std::memcpy(halves, &m, sizeof halves);
    return (halves[0] & halves[1]) == ~uint64_t{0};
}

inline Lanes abs(Lanes l) {
    return reinterpret_cast<Lanes>(reinterpret_cast<Mask>(l) & 0x7fffffff);
}

} // namespace engine::lanes
