#pragma once
// Which addresses the game may hand to the system's opener: http and https only, so a scene
// value can never start a program, open a file or reach another handler of the desktop.

#include <string>
#include <string_view>

namespace engine {

// Empty when `address` may be opened; otherwise why not, for a log line.
std::string webAddressProblem(std::string_view address);

} // namespace engine
