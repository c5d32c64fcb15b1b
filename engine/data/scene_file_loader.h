#pragma once
// The scene loader of a run: the build's scene list (assets/build.json), scene files read and
// built at the end of a frame or in slices in the background, the progress of a background load,
// and the lines that say why a scene does not load. It hands each built scene to the runtime,
// which swaps it in; it also makes "@template/Name" read assets/templates/Name.json.

#include "engine/scene/scene_loader.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;

class SceneFileLoader final : public SceneLoader {
public:
    // A background load builds at most this many objects a frame.
    static constexpr size_t kSliceObjects = 128;

    // Reads the build's scene list from the runtime's assets folder, when it has one.
    explicit SceneFileLoader(Runtime& runtime);
    ~SceneFileLoader() override;
    SceneFileLoader(const SceneFileLoader&) = delete;
    SceneFileLoader& operator=(const SceneFileLoader&) = delete;

    const std::vector<std::string>& buildScenes() const override { return buildScenes_; }
    std::shared_ptr<SceneLoad> load(std::string_view name, LoadMode mode) override;
    std::shared_ptr<SceneLoad> load(int buildIndex, LoadMode mode) override;
    void endOfFrame() override;

    // A scene file that may be outside the build list, loaded at the end of the frame; it
    // reloads by its file's stem.
    void loadFile(const std::filesystem::path& file);
    // Loads at once, now: for the start of a run and for tests. False when the scene has errors
    // or the name is not in the build's list.
    bool loadNow(std::string_view name);
    bool loadFileNow(const std::filesystem::path& file);

private:
    struct Request;

    std::filesystem::path sceneFile(std::string_view name) const;
    // -1 when `name` is not in the build's list.
    int buildIndexOf(std::string_view name) const;
    // Remembers the file by its stem, so that the scene reloads by name.
    std::unique_ptr<Request> makeFileRequest(const std::filesystem::path& file, LoadMode mode);
    // Replaces a pending load (throwing away what it built) with `request`.
    std::shared_ptr<SceneLoad> request(std::unique_ptr<Request> request);
    static std::shared_ptr<SceneLoad> refused(std::string name);
    // Reads, builds and swaps in the pending load as far as this frame allows; true once swapped.
    bool advance();

    Runtime& runtime_;
    std::vector<std::string> buildScenes_;
    // Scenes run from files outside the build list, by the name they reload under.
    std::map<std::string, std::filesystem::path, std::less<>> fileScenes_;
    std::unique_ptr<Request> pending_;
};

// Adds the scene file loader to `runtime` as one of its models and as its scene loader, and the
// "template" assets read from assets/templates.
void installSceneFileLoader(Runtime& runtime);

} // namespace engine
