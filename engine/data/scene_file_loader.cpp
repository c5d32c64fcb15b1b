/*
 * Loads scenes by build position, name or path, keeping at most one request waiting in pending_.
 * Each load call makes a Request and hands back a SceneLoad through which the caller follows it.
 * advance does the work: it reads the file, builds the scene and swaps it in, either at the end of
 * a frame, over several frames in background mode, or at once for the loadNow calls. The active
 * scene stays in place until the new one is fully built.
 */
#include "engine/data/scene_file_loader.h"

#include "engine/data/json_document.h"
#include "engine/data/object_template.h"
#include "engine/data/scene_builder.h"
#include "engine/data/scene_reader.h"
#include "engine/scene/runtime_internal.h"
#include "engine/store/settings_store.h"

#include <algorithm>

namespace engine {

// A scene load waiting for the end of the frame, or being built in the background.
struct SceneFileLoader::Request {
    std::string name;
    // Stays -1 for a scene loaded by path, which has no place in the build list.
    int buildIndex = -1;
    std::filesystem::path file;
    LoadMode mode = LoadMode::EndOfFrame;
    std::shared_ptr<SceneLoad> progress;
    // Set once the file has been read; built slice by slice.
    std::unique_ptr<SceneDesc> desc;
    // Declared before builder, which holds references to the scene and to desc, so that builder is
    // destroyed first.
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneBuilder> builder;
};

SceneFileLoader::SceneFileLoader(Runtime& runtime) : runtime_(runtime) {
    if (!runtime_.config().assetsDir.empty()) {
        buildScenes_ = readBuildList(runtime_.config().assetsDir, runtime_.log());
    }
    runtime_.setSceneLoader(this);
}

SceneFileLoader::~SceneFileLoader() {
    // Another loader may have been set since, and that one must stay.
    if (runtime_.sceneLoader() == this) {
        runtime_.setSceneLoader(nullptr);
    }
}

std::filesystem::path SceneFileLoader::sceneFile(std::string_view name) const {
    return runtime_.config().assetsDir / "scenes" / (std::string(name) + ".json");
}

int SceneFileLoader::buildIndexOf(std::string_view name) const {
    auto it = std::find(buildScenes_.begin(), buildScenes_.end(), name);
    return it != buildScenes_.end() ? static_cast<int>(it - buildScenes_.begin()) : -1;
}

std::shared_ptr<SceneLoad> SceneFileLoader::load(std::string_view name, LoadMode mode) {
    // The build list wins over files loaded by path. Those are found by name only after
    // makeFileRequest has recorded them.
    if (const int index = buildIndexOf(name); index >= 0) {
        return load(index, mode);
    }
    if (auto file = fileScenes_.find(name); file != fileScenes_.end()) {
        return request(makeFileRequest(file->second, mode));
    }
    runtime_.log().error("scene \"" + std::string(name) +
                         "\" is not in the build's scene list; staying in \"" +
                         runtime_.activeSceneName() + "\"");
    return refused(std::string(name));
}

std::shared_ptr<SceneLoad> SceneFileLoader::load(int buildIndex, LoadMode mode) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        runtime_.log().error("no scene at build position " + std::to_string(buildIndex) +
                             "; staying in \"" + runtime_.activeSceneName() + "\"");
        return refused("");
    }
    auto r = std::make_unique<Request>();
    r->buildIndex = buildIndex;
    r->name = buildScenes_[static_cast<size_t>(buildIndex)];
    r->file = sceneFile(r->name);
    r->mode = mode;
    return request(std::move(r));
}

void SceneFileLoader::loadFile(const std::filesystem::path& file) {
    request(makeFileRequest(file, LoadMode::EndOfFrame));
}

bool SceneFileLoader::loadNow(std::string_view name) {
    // Checked before load, because a refused load sets no pending_, which advance dereferences.
    if (buildIndexOf(name) < 0) {
        runtime_.log().error("scene \"" + std::string(name) +
                             "\" is not in the build's scene list");
        return false;
    }
    load(name, LoadMode::EndOfFrame);
    return advance();
}

bool SceneFileLoader::loadFileNow(const std::filesystem::path& file) {
    loadFile(file);
    return advance();
}

void SceneFileLoader::endOfFrame() {
    if (pending_) {
        advance();
    }
}

std::unique_ptr<SceneFileLoader::Request>
SceneFileLoader::makeFileRequest(const std::filesystem::path& file, LoadMode mode) {
    // Remembers the path under the file's stem, so after loading "levels/cave.json" a later
    // load("cave") finds it again, unless the build list has a "cave".
    fileScenes_[file.stem().string()] = file;
    auto r = std::make_unique<Request>();
    r->name = file.stem().string();
    r->file = file;
    r->mode = mode;
    return r;
}

// The newest request wins: one still waiting is cancelled, and its partly built scene is handed to
// the runtime to destroy before the Request goes away.
std::shared_ptr<SceneLoad> SceneFileLoader::request(std::unique_ptr<Request> r) {
    r->progress = std::make_shared<SceneLoad>(r->name);
    if (pending_) {
        pending_->progress->cancel();
        if (pending_->scene) {
            runtime_.internal().destroyScene(*pending_->scene);
        }
    }
    pending_ = std::move(r);
    return pending_->progress;
}

// Callers get a load that is already cancelled instead of null, so they can treat a refusal like
// any other load that ended early.
std::shared_ptr<SceneLoad> SceneFileLoader::refused(std::string name) {
    auto load = std::make_shared<SceneLoad>(std::move(name));
    load->cancel();
    return load;
}

// Needs a pending request. Returns true only when the new scene has been swapped in; false means
// either that the file had errors or that a background build has more slices to go.
bool SceneFileLoader::advance() {
    Request& r = *pending_;
    // The file is read on the first call only; later calls for a background load find desc set and
    // go on building.
    if (!r.desc) {
        std::vector<std::string> errors;
        r.desc = readSceneFile(r.file, r.name, runtime_.kinds(), runtime_.assets(), errors);
        if (!errors.empty()) {
            for (const std::string& e : errors) {
                runtime_.log().error(e);
            }
            runtime_.log().error("scene \"" + r.name +
                                 "\" has errors and was not loaded; staying in \"" +
                                 runtime_.activeSceneName() + "\"");
            r.progress->cancel();
            // Destroys the Request that r refers to, so r must not be used after this.
            pending_.reset();
            return false;
        }
        r.scene = std::make_unique<Scene>(r.name, r.buildIndex);
        r.builder = std::make_unique<SceneBuilder>(runtime_, *r.scene, *r.desc, true);
    }
    // The call that reads the file also builds the first slice, so a scene of up to kSliceObjects
    // objects is swapped in during that same call.
    if (r.mode == LoadMode::Background) {
        r.builder->buildSlice(kSliceObjects);
        r.progress->setProgress(r.builder->progress());
        if (!r.builder->finished()) {
            return false;
        }
    } else {
        r.builder->buildAll(nullptr);
    }
    // Taken out of pending_ before the swap, so a load requested while scenes change becomes the
    // next request and does not cancel this one.
    std::unique_ptr<Request> finished = std::move(pending_);
    runtime_.internal().swapScenes(std::move(finished->scene));
    finished->progress->finish();
    // A scene change is a quiet moment to fold the store's log into its file.
    if (SettingsStore* store = runtime_.internal().store()) {
        store->checkpoint();
    }
    return true;
}

void installSceneFileLoader(Runtime& runtime) {
    // Scene files can place templates, so the provider is installed before the loader can read
    // any.
    installTemplateProvider(runtime);
    runtime.addModel(std::make_unique<SceneFileLoader>(runtime));
}

} // namespace engine
