#pragma once
// Reads scene and template files into descriptions and checks them against the kinds registry
// and the assets before anything is built. Every problem is one line
// "FILE:LINE: object/path: field: what was expected"; a file with problems builds nothing.

#include "engine/data/scene_desc.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AssetLibrary;
class KindRegistry;
class Log;

// The most objects one scene or template file may expand to, the objects of the templates it
// places included. The count is kept as the file is read, and a template is copied only when its
// objects still fit, so a file past it never holds them all. A file past it is one line naming
// the templates it expands through:
//   assets/scenes/Yard.json: scene Yard: expands past 250000 objects through @template/A > ...
inline constexpr size_t kMaxSceneObjects = 250'000;

// Null, with `errors` filled, when the file has problems.
std::unique_ptr<SceneDesc> readSceneFile(const std::filesystem::path& file, std::string name,
                                         const KindRegistry& kinds, AssetLibrary& assets,
                                         std::vector<std::string>& errors);

// A template file holds one object (with children); the description has it as its one root.
// When `pastLimit` is given, a template past kMaxSceneObjects adds no line to `errors` but fills
// it with the templates it expands through (outermost first; none when its own objects are too
// many), so that the file placing it can name the whole chain.
std::unique_ptr<SceneDesc>
readTemplateFile(const std::filesystem::path& file, const KindRegistry& kinds, AssetLibrary& assets,
                 std::vector<std::string>& errors,
                 std::optional<std::vector<std::string>>* pastLimit = nullptr);

// The build's scene list, assets/build.json: {"scenes": ["Splash", "MainMenu", ...]}.
std::vector<std::string> readBuildList(const std::filesystem::path& assetsDir, Log& log);

} // namespace engine
