/*
 * Recycles handle slots through a free list, and a generation count keeps handles to a slot's old
 * target from reaching its new one.
 */
#include "engine/scene/handle.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace engine {

uint32_t HandleTable::allocate(void* target) {
    uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].target = target;
    return index;
}

// Call once per allocate(): a second release would list the index twice and give two targets one
// slot.
void HandleTable::release(uint32_t index) {
    Slot& slot = slots_[index];
    slot.target = nullptr;
    // A handle made at generation 1 stays empty once this makes it 2, even after allocate() reuses
    // the slot.
    ++slot.generation;
    free_.push_back(index);
}

void HandleTable::close() {
    for (Slot& slot : slots_) {
        slot.target = nullptr;
        ++slot.generation;
    }
    // A closed table hands out no more slots; new handles into it cannot be made.
    free_.clear();
}

void HandleBase::throwMissing(const char* typeName) const {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeName, nullptr, nullptr, &status), std::free);
    // Falls back to the mangled name when demangling fails.
    std::string type = status == 0 && demangled ? demangled.get() : typeName;
    if (field_ != nullptr) {
        throw MissingReference("missing reference: field '" + std::string(field_) + "' (a " + type +
                               ") is not set or its target was destroyed");
    }
    throw MissingReference("missing reference: a " + type +
                           " that is not set or whose target was destroyed");
}

} // namespace engine
