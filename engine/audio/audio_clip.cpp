/*
 * Builds the provider that turns a clip name into an AudioClip. At install time it settles on one
 * of two modes: without a clips.json any non-empty name gives a silent clip, and with one the
 * whole list is read and checked up front. Sound files are not opened then; makeClip opens a
 * clip's file when the provider is asked for that name. The checks on single entries throw
 * AssetFileError, which readClipList turns into its one error line.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/sound_file.h"
#include "engine/data/asset_file.h"
#include "engine/scene/runtime.h"

namespace engine {

namespace {

// A path inside the assets folder: relative, with no ".." in it.
std::filesystem::path clipFile(const AssetJson& v, const std::string& at) {
    const std::filesystem::path file(assetString(v, at));
    // An empty path also counts as relative, so it needs its own test. The loop compares whole
    // path parts: "sounds/../a.ogg" is refused although it would end up inside, while "a..b.ogg"
    // passes.
    bool inside = !file.empty() && file.is_relative();
    for (const auto& part : file) {
        inside = inside && part != "..";
    }
    if (!inside) {
        throw AssetFileError(at, "a clip's file is a path inside the assets folder, such as "
                                 "\"sounds/Explosion.ogg\"");
    }
    return file;
}

// Checks one entry of the list. Either member may be absent but not both, and an absent one stays
// empty in the result, which is how makeClip tells the cases apart.
ClipEntry clipEntry(const AssetJson& clip, const std::string& at) {
    const AssetJson& entry = assetObject(clip, at, {"file", "length"});
    if (!entry.contains("file") && !entry.contains("length")) {
        throw AssetFileError(at, "a clip needs a \"file\", a \"length\" or both");
    }
    ClipEntry result;
    if (entry.contains("file")) {
        result.file = clipFile(entry["file"], assetPointer(at, "file"));
    }
    if (entry.contains("length")) {
        const std::string lengthAt = assetPointer(at, "length");
        const float length = assetNumber(entry["length"], lengthAt);
        if (length <= 0.0f) {
            throw AssetFileError(lengthAt, "a clip's length is a number of seconds above 0");
        }
        result.length = length;
    }
    return result;
}

} // namespace

std::optional<ClipList> readClipList(const std::filesystem::path& file, std::string& error) {
    auto asset = AssetFile::read(file, error);
    if (!asset) {
        return std::nullopt;
    }
    ClipList clips;
    // One bad entry fails the whole list: the clips gathered before it are dropped with the early
    // return.
    try {
        const AssetJson& root = assetObject(asset->root(), "", {"clips"});
        const AssetJson& list = assetMember(root, "clips", "");
        if (!list.is_object()) {
            throw AssetFileError("/clips", "expected {\"Name\": {\"file\": \"sounds/Name.ogg\", "
                                           "\"length\": seconds}, ...}, found " +
                                               describeType(list));
        }
        for (const auto& [name, clip] : list.items()) {
            const std::string at = assetPointer("/clips", name);
            if (name.empty()) {
                throw AssetFileError(at, "a clip needs a name");
            }
            clips.emplace(name, clipEntry(clip, at));
        }
    } catch (const AssetFileError& e) {
        error = asset->describe(e);
        return std::nullopt;
    }
    return clips;
}

std::unique_ptr<AudioClip> makeClip(const ClipEntry& entry, const std::filesystem::path& assetsDir,
                                    std::string_view name, std::string& error) {
    // The declared length counts only when no file can be opened. An entry with length 1.8 whose
    // file lasts 2.05 seconds gives a clip of 2.05.
    const float declared = entry.length.value_or(0.0f);
    if (entry.file.empty()) {
        return std::make_unique<AudioClip>(declared);
    }
    const std::filesystem::path file = assetsDir / entry.file;
    const auto info = probeSoundFile(file, error);
    // A bad file still yields a clip, so callers notice the problem by a non-empty `error`, not by
    // a null result.
    if (!info) {
        error += " (the clip " + std::string(name) + " plays silence)";
        return std::make_unique<AudioClip>(declared);
    }
    return std::make_unique<AudioClip>(static_cast<float>(info->length), file);
}

void installClipProvider(Runtime& runtime) {
    const std::filesystem::path assetsDir = runtime.config().assetsDir;
    // Joining an empty folder with "clips.json" would name a file in the working directory, so
    // that case keeps an empty path.
    const std::filesystem::path file =
        assetsDir.empty() ? std::filesystem::path() : assetsDir / "clips.json";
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
    // A list that failed to load becomes an empty one, so each lookup finds nothing instead of
    // falling back to silent clips for any name.
    auto clips = std::make_shared<const ClipList>(list ? std::move(*list) : ClipList());
    Log& log = runtime.log();
    // Copies of this function share the one list, while the log is held by reference and must
    // outlive the provider.
    runtime.assets().addKind(
        "clip", [clips, assetsDir, &log](std::string_view name) -> std::unique_ptr<Asset> {
            const auto it = clips->find(name);
            if (it == clips->end()) {
                return nullptr;
            }
            std::string problem;
            auto clip = makeClip(it->second, assetsDir, name, problem);
            if (!problem.empty()) {
                log.error(problem);
            }
            return clip;
        });
}

} // namespace engine
