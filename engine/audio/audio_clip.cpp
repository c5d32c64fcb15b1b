/*
 * Turns a JSON list of clip lengths into the lookup that the runtime's assets use for the "clip"
 * kind. installClipProvider picks one of two lookup functions when it runs and reads the file
 * through readClipList just then, so a later edit of the file changes nothing in that run. A
 * problem in the file's content is thrown as an AssetFileError by the check that finds it, and the
 * one catch turns it into the error text.
 */
#include "engine/audio/audio_clip.h"

#include "engine/data/asset_file.h"
#include "engine/scene/runtime.h"

namespace engine {

std::optional<std::map<std::string, float, std::less<>>>
readClipList(const std::filesystem::path& file, std::string& error) {
    auto asset = AssetFile::read(file, error);
    if (!asset) {
        return std::nullopt;
    }
    std::map<std::string, float, std::less<>> clips;
    // The first bad entry ends the reading, and the clips gathered before it are dropped with the
    // map: a caller gets the whole list or nothing.
    try {
        const AssetJson& root = assetObject(asset->root(), "", {"clips"});
        const AssetJson& list = assetMember(root, "clips", "");
        if (!list.is_object()) {
            throw AssetFileError("/clips",
                                 "expected {\"Name\": {\"length\": seconds}, ...}, found " +
                                     describeType(list));
        }
        for (const auto& [name, clip] : list.items()) {
            const std::string at = assetPointer("/clips", name);
            if (name.empty()) {
                throw AssetFileError(at, "a clip needs a name");
            }
            const AssetJson& entry = assetObject(clip, at, {"length"});
            const std::string lengthAt = assetPointer(at, "length");
            const float length = assetNumber(assetMember(entry, "length", at), lengthAt);
            // Zero is refused as well as negatives: 0.1 passes, 0 throws with the pointer to this
            // length.
            if (length <= 0.0f) {
                throw AssetFileError(lengthAt, "a clip's length is a number of seconds above 0");
            }
            clips.emplace(name, length);
        }
    } catch (const AssetFileError& e) {
        error = asset->describe(e);
        return std::nullopt;
    }
    return clips;
}

void installClipProvider(Runtime& runtime) {
    const std::filesystem::path file = runtime.config().assetsDir.empty()
                                           ? std::filesystem::path()
                                           : runtime.config().assetsDir / "clips.json";
    // With an error code, a check of the path that fails counts as no file instead of throwing.
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) {
        runtime.assets().addKind("clip", [](std::string_view name) -> std::unique_ptr<Asset> {
            return name.empty() ? nullptr : std::make_unique<AudioClip>();
        });
        return;
    }
    std::string error;
    auto list = readClipList(file, error);
    if (!list) {
        runtime.log().error(error);
    }
    // The lookup outlives this call, so it shares ownership of the map. After a failed read the
    // map is empty and every name gives null; it does not fall back to default lengths.
    auto clips = std::make_shared<const std::map<std::string, float, std::less<>>>(
        list ? std::move(*list) : std::map<std::string, float, std::less<>>());
    runtime.assets().addKind("clip", [clips](std::string_view name) -> std::unique_ptr<Asset> {
        const auto it = clips->find(name);
        return it != clips->end() ? std::make_unique<AudioClip>(it->second) : nullptr;
    });
}

} // namespace engine
