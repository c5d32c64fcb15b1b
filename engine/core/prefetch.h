#pragma once
// Asking for memory ahead of its use, for loops over objects that lie apart in memory: the loads
// then overlap instead of each stalling in turn.

#include <cstddef>

namespace engine {

inline constexpr size_t kCacheLine = 64;

// Asks for the cache lines over `bytes` from `start`, without waiting for them.
inline void prefetchLines(const void* start, size_t bytes) {
    const char* p = static_cast<const char*>(start);
    for (size_t offset = 0; offset < bytes; offset += kCacheLine) {
        __builtin_prefetch(p + offset);
    }
}

} // namespace engine
