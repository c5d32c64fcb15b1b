#pragma once
// A small JSON data file that describes assets (a timeline, an animator controller, the list of
// clips), read so that its checks can name FILE:LINE for the value they reject. Readers walk the
// value with the checks below; the first problem throws an AssetFileError, which `describe` turns
// into the one line a designer reads:
//
//   assets/timelines/Intro.json:12: tracks[1].keys[0].time: 7 is past the timeline's length 6

#include "engine/data/json_document.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// A problem at the value that the JSON pointer `pointer` names ("/tracks/1/keys/0/time").
class AssetFileError : public std::runtime_error {
public:
    AssetFileError(std::string pointer, const std::string& what)
        : std::runtime_error(what), pointer_(std::move(pointer)) {}
    const std::string& pointer() const { return pointer_; }

private:
    std::string pointer_;
};

class AssetFile {
public:
    // Null, with `error` set to one line, when the file cannot be read or is not JSON.
    static std::optional<AssetFile> read(const std::filesystem::path& file, std::string& error);

    const std::filesystem::path& file() const { return file_; }
    const nlohmann::ordered_json& root() const { return document_.root(); }
    // "FILE:LINE: where: what" for a problem found in this file.
    std::string describe(const AssetFileError& error) const;

private:
    AssetFile(std::filesystem::path file, JsonDocument document)
        : file_(std::move(file)), document_(std::move(document)) {}

    std::filesystem::path file_;
    JsonDocument document_;
};

// assetsDir/folder/NAME.json when `name` is a plain file name (no folders, not hidden) and the
// file exists; empty otherwise, so a name from a scene file never reaches outside the folder.
std::filesystem::path findAssetFile(const std::filesystem::path& assetsDir, std::string_view folder,
                                    std::string_view name);

// [SECTION] Checks: each returns the value or throws an AssetFileError at `at`.

using AssetJson = nlohmann::ordered_json;

// An object whose keys are all among `allowed`.
const AssetJson& assetObject(const AssetJson& v, const std::string& at,
                             std::initializer_list<std::string_view> allowed);
// A member that must be there.
const AssetJson& assetMember(const AssetJson& object, std::string_view key, const std::string& at);
const AssetJson& assetArray(const AssetJson& v, const std::string& at);
float assetNumber(const AssetJson& v, const std::string& at);
// A number in min..max.
float assetNumber(const AssetJson& v, const std::string& at, float min, float max);
bool assetBool(const AssetJson& v, const std::string& at);
const std::string& assetString(const AssetJson& v, const std::string& at);
glm::vec3 assetVector3(const AssetJson& v, const std::string& at);
// The pointer of a member or an item below `at`.
std::string assetPointer(const std::string& at, std::string_view key);
std::string assetPointer(const std::string& at, size_t index);

} // namespace engine
