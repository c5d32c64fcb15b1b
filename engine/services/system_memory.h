#pragma once
// The memory size of the machine, in MiB ("megabytes", as the game's quality bands count them).

#include <string_view>

namespace engine {

// From /proc/meminfo's MemTotal, else from sysconf; 0 when neither tells.
int readSystemMemoryMb();
// MemTotal of a /proc/meminfo text, in MiB; 0 when it has none.
int memTotalMb(std::string_view meminfo);

} // namespace engine
