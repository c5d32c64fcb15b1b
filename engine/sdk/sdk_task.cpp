/*
 * Turns a task status into its name, using the enumerator's value as the index.
 */
#include "engine/sdk/sdk_task.h"

#include <array>

namespace engine {

std::string_view taskStatusName(TaskStatus status) {
    // Must follow the order of TaskStatus; at() throws for a value beyond the three.
    constexpr std::array<std::string_view, 3> names = {"completed", "faulted", "cancelled"};
    return names.at(static_cast<size_t>(status));
}

} // namespace engine
