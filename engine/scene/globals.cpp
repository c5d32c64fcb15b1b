#include "engine/scene/globals.h"

#include <atomic>

namespace engine {

size_t Globals::nextId() {
    // Only hands out type ids; no game state lives here.
    static std::atomic<size_t> counter{0};
    return counter++;
}

} // namespace engine
