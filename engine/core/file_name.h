#pragma once
// Names that scene files, the build list and game code give for a file inside one folder of the
// assets (a template, a material, a sprite, a scene, a resource).

#include <string_view>

namespace engine {

// Not empty, no folder separators, and not starting with a dot (neither ".." nor a hidden file),
// so that the name cannot reach a file outside its folder.
inline bool isPlainFileName(std::string_view name) {
    return !name.empty() && name.front() != '.' &&
           name.find_first_of("/\\") == std::string_view::npos;
}

} // namespace engine
