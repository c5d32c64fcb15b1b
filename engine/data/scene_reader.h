#pragma once
// Reads scene and template files into descriptions and checks them against the kinds registry
// and the assets before anything is built. Every problem is one line
// "FILE:LINE: object/path: field: what was expected"; a file with problems builds nothing.

#include "engine/data/scene_desc.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetLibrary;
class KindRegistry;
class Log;

// Null, with `errors` filled, when the file has problems.
std::unique_ptr<SceneDesc> readSceneFile(const std::filesystem::path& file, std::string name,
                                         const KindRegistry& kinds, AssetLibrary& assets,
                                         std::vector<std::string>& errors);

// A template file holds one object (with children); the description has it as its one root.
std::unique_ptr<SceneDesc> readTemplateFile(const std::filesystem::path& file,
                                            const KindRegistry& kinds, AssetLibrary& assets,
                                            std::vector<std::string>& errors);

// The build's scene list, assets/build.json: {"scenes": ["Splash", "MainMenu", ...]}.
std::vector<std::string> readBuildList(const std::filesystem::path& assetsDir, Log& log);

} // namespace engine
