#pragma once
// Reading a whole file that the game uses: scene and template files, the build's scene list,
// input scripts, asset files (materials, timelines, controllers, the ads settings), shaders, the
// device identifier. Each is a regular file (or a link to one) of bounded size. A folder, a
// device, a pipe or a socket is refused after a look at its type, before anything is opened, so
// `/dev/zero` is never read and a pipe with no writer never blocks; a file over its limit is
// refused before it is read whole. What is wrong is one line naming the file:
//
//   assets/scenes/Yard.json: not a regular file (it is a folder)
//   play.json: larger than the limit of 16 MiB for this kind of file

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Scene and template files (and images): the largest the game reads.
inline constexpr std::uintmax_t kSceneFileLimit = 64u * 1024u * 1024u;
// Every other file: the build's scene list, input scripts, asset files, shaders, the device
// identifier.
inline constexpr std::uintmax_t kDataFileLimit = 16u * 1024u * 1024u;

// The bytes of `file`, or null with `error` set to one line "FILE: what is wrong".
std::optional<std::string> readBoundedFile(const std::filesystem::path& file, std::uintmax_t limit,
                                           std::string& error);

} // namespace engine
