#pragma once
// The scene runtime: owns the scenes, their objects and components, the clocks, routines and
// scheduled calls, the log and trace, randomness, the single instances, and the models' systems.
//
// One frame, in this order (runFrame):
//   1. start steps of components that became active since the last frame
//   2. physics steps (0.02 s of scaled time each, as many as the scaled time allows; none at time
//      scale 0): components' physics steps, then the systems' (collisions, trigger callbacks)
//   3. input and UI events (systems)
//   4. start steps of components activated during this frame
//   5. frame updates
//   6. scheduled calls, then routines, that are due
//   7. late-frame updates
//   8. rendering (systems)
//   9. end of frame: delayed destructions that are due, background load slices, a scene load
//      that is ready replaces the active scene, watches
// A component whose start has not run gets no physics-step, trigger or update callback.

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/scene/assets.h"
#include "engine/scene/globals.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/time/clock.h"
#include "engine/time/routine.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class KindRegistry;
class ObjectTemplate;
class SceneLoad;
class SettingsStore;
struct OperationDesc;

// A model's hooks into the frame (physics world, input, UI, rendering, audio).
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    // After the components' physics steps, in each physics step.
    virtual void physicsStep() {}
    virtual void processInput() {}
    virtual void render() {}
    // After the outgoing scene's objects are destroyed and before the incoming one activates.
    virtual void sceneSwapped() {}
};

struct RuntimeConfig {
    // Where assets/build.json and the scene and template files live.
    std::filesystem::path assetsDir;
    uint64_t seed = 1;
    // A background load builds at most this many objects a frame.
    int loadSliceObjects = 32;
};

class Runtime {
public:
    Runtime(const KindRegistry& kinds, RuntimeConfig config);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    const KindRegistry& kinds() const { return kinds_; }
    const RuntimeConfig& config() const { return config_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    RoutineScheduler& routines() { return routines_; }
    Random& random() { return random_; }
    Globals& globals() { return globals_; }
    AssetLibrary& assets() { return assets_; }
    // The settings store, when the run has one (set by the platform).
    SettingsStore& store();
    void setStore(SettingsStore* store) { store_ = store; }

    void addSystem(RuntimeSystem* system);
    void removeSystem(RuntimeSystem* system);

    // The engine's models (physics world, audio, rendering, UI, input, device services), one of
    // each type, owned by the runtime; a model that is also a RuntimeSystem is added as one, in
    // the order the models are added. Components reach them with model<T>().
    template <class T> T& addModel(std::unique_ptr<T> model);
    template <class T> T* findModel() const;
    template <class T> T& model() const;

    // [SECTION] Frames
    void runFrame(double realStep);
    bool quitRequested() const { return quitRequested_; }
    // While a whole scene is destroyed (replaced by a load, or with the runtime): its objects go
    // together, so none of them hears of the others leaving.
    bool unloadingScene() const { return unloadingScene_; }
    void requestQuit() { quitRequested_ = true; }

    // [SECTION] Objects
    // A new object at the root of the active scene (or under `parent`), active.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // A new, inactive object in a scene being built; used by the scene builder.
    SceneObject& createObjectIn(Scene& scene, std::string name, SceneObject* parent,
                                std::string id);
    // A copy of `original` and its children at a world position and rotation, in the active
    // scene (or under `parent`); references into the original point into the copy.
    SceneObject& instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                             SceneObject* parent = nullptr);
    SceneObject& instantiate(const ObjectTemplate& tmpl, glm::vec3 position, glm::quat rotation,
                             SceneObject* parent = nullptr);
    // Destruction completes at the end of the frame in which `delay` seconds of scaled time have
    // passed (0: this frame's end).
    void destroy(SceneObject& object, float delay = 0.0f);
    // Removes one component at the end of this frame.
    void destroy(Component& component);
    // Moves a root object (a child is first made a root) out of its scene into the one that
    // survives scene loads, with its children, routines and scheduled calls.
    void markSurvivesLoads(SceneObject& object);
    Scene& persistentScene() { return *persistent_; }

    // Every component of kind T (derived kinds included) that is enabled on an active object of
    // a loaded scene, in scene order.
    template <class T> std::vector<T*> findAll() const;
    template <class T> T* findFirst() const;
    // The object with this id: the active scene's, unless it is switched off and an object that
    // survives loads has the same id and is on.
    SceneObject* findById(std::string_view id) const;
    size_t objectCount() const { return objects_.size(); }
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;

    // [SECTION] Scenes
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    void setBuildScenes(std::vector<std::string> names) { buildScenes_ = std::move(names); }
    std::filesystem::path sceneFile(std::string_view name) const;
    Scene& activeScene() { return *active_; }
    const std::string& activeSceneName() const { return active_->name(); }
    // Loads replace the active scene at the end of the frame. A new request replaces a pending
    // one; a name or position not in the build's list logs one line and keeps the current scene.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);
    // Loads a scene file that may be outside the build list; it reloads under its file's stem.
    void loadSceneFile(const std::filesystem::path& file);
    // Loads a scene at once, now; for tests and the start of a run. Returns false on errors.
    bool loadSceneNow(std::string_view name);
    bool loadSceneFileNow(const std::filesystem::path& file);

    // [SECTION] Internals used by components, the builder and the models
    void setActive(SceneObject& object, bool active);
    void setComponentEnabled(Component& component, bool enabled);
    Component& attach(SceneObject& object, std::unique_ptr<Component> component,
                      uint32_t callbacks);
    void setParent(SceneObject& object, SceneObject* parent, bool keepWorld);
    void registerId(SceneObject& object, std::string id);
    // Calls a hook on a component inside the error boundary: an exception is logged, not raised.
    template <class F> void guarded(Component& c, const char* hook, F&& fn);
    void logCallbackError(const Component& c, const char* hook, const char* what);
    std::string describe(const Component& c) const;
    void invoke(Component& c, const OperationDesc& op, std::span<const Value> args);

    // Objects whose place or layer changed with trackers at or below them (see
    // SceneObject::trackMoves); a drain hands `fn` each of those trackers once, in one list.
    // Out of line, so that a move that finds its object queued already stays a few instructions.
    void queueMoved(SceneObject& object);
    // Changes to any object's place so far: a world place checked since the last one is still
    // valid, without a walk up its parents.
    uint64_t movesSoFar() const { return moves_; }
    void countMove() { ++moves_; }
    template <class F> void drainMoved(F&& fn);

    // Scheduled calls.
    void schedule(Component& c, std::string_view operation, float delay, float interval);
    void cancelScheduled(const Component& c, std::string_view operation);
    bool isScheduled(const Component& c, std::string_view operation) const;

    // Called at the end of every frame (the CLI's watches).
    void addFrameObserver(std::function<void()> observer) {
        frameObservers_.push_back(std::move(observer));
    }

private:
    struct ScheduledCall {
        Ref<Component> owner;
        const OperationDesc* operation;
        double dueAt;
        double interval;
        uint64_t frame;
    };
    struct PendingDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double dueAt;
    };
    struct LoadRequest;

    void refreshActive(SceneObject& object);
    void createComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void addToLists(Component& c);
    void removeFromLists(Component& c);
    void compactList(int hook);
    static void prefetchAhead(const std::vector<Component*>& list, size_t i);
    // Adds the trackers at and below the moved objects to moved_.
    void collectMoved();
    void runStarts();
    void runPhysicsSteps(int steps);
    void runHook(int hook);
    void runScheduledCalls();
    void endOfFrame();
    void destroyNow(SceneObject& object);
    void releaseObject(SceneObject& object);
    void removeFromParentOrRoots(SceneObject& object);
    void requestLoad(std::unique_ptr<LoadRequest> request);
    std::unique_ptr<LoadRequest> makeRequest(int buildIndex, bool background);
    // Reads, builds and swaps in the pending load as far as this frame allows; true once swapped.
    bool advanceLoad();
    void destroyComponentNow(Component& component);
    void swapScenes(std::unique_ptr<Scene> incoming);
    void destroyScene(Scene& scene);
    SceneObject& cloneHierarchy(const SceneObject& original, SceneObject* parent);

    const KindRegistry& kinds_;
    RuntimeConfig config_;
    Log log_;
    Trace trace_;
    Clock clock_;
    RoutineScheduler routines_;
    Random random_;
    Globals globals_;
    AssetLibrary assets_;
    SettingsStore* store_ = nullptr;
    HandleTable* handles_;
    std::vector<RuntimeSystem*> systems_;
    struct ModelBase {
        virtual ~ModelBase() = default;
    };
    template <class T> struct ModelHolder : ModelBase {
        explicit ModelHolder(std::unique_ptr<T> m) : model(std::move(m)) {}
        std::unique_ptr<T> model;
    };
    std::vector<std::pair<std::type_index, std::unique_ptr<ModelBase>>> models_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::string> buildScenes_;
    // Scenes run from files outside the build list, by the name they reload under.
    std::map<std::string, std::filesystem::path, std::less<>> fileScenes_;
    std::unique_ptr<LoadRequest> load_;

    std::vector<Component*> lists_[3];
    bool listDirty_[3] = {false, false, false};
    std::vector<Component*> pendingStart_;
    std::vector<MoveTracker*> moved_;
    std::vector<SceneObject*> movedObjects_;
    uint64_t moves_ = 0;
    std::vector<ScheduledCall> scheduled_;
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<std::function<void()>> frameObservers_;
    bool quitRequested_ = false;
    bool unloadingScene_ = false;
};

// A background scene load: progress is the share of the scene built, monotonic, below 1 until
// the last slice; done once the scene has replaced the active one.
class SceneLoad : public WaitCondition {
public:
    float progress() const { return progress_; }
    bool done() const { return done_; }
    // A load replaced by a later request never completes; routines waiting on it go on.
    bool cancelled() const { return cancelled_; }
    bool ready() const override { return done_ || cancelled_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class Runtime;
    std::string name_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool cancelled_ = false;
};

template <class F> void Runtime::guarded(Component& c, const char* hook, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        logCallbackError(c, hook, e.what());
    }
}

template <class F> void Runtime::drainMoved(F&& fn) {
    collectMoved();
    // `fn` may read places, which queues nothing: reading never marks an object moved.
    fn(std::span<MoveTracker* const>(moved_));
    moved_.clear();
}

template <class T> T& Runtime::addModel(std::unique_ptr<T> model) {
    T& m = *model;
    if constexpr (std::is_base_of_v<RuntimeSystem, T>) {
        addSystem(&m);
    }
    models_.emplace_back(std::type_index(typeid(T)),
                         std::make_unique<ModelHolder<T>>(std::move(model)));
    return m;
}

template <class T> T* Runtime::findModel() const {
    for (const auto& [type, holder] : models_) {
        if (type == std::type_index(typeid(T))) {
            return static_cast<ModelHolder<T>*>(holder.get())->model.get();
        }
    }
    return nullptr;
}

template <class T> T& Runtime::model() const {
    T* m = findModel<T>();
    if (m == nullptr) {
        throw std::logic_error(std::string("this runtime has no ") + typeid(T).name() +
                               " model; install the engine's models first");
    }
    return *m;
}

template <class T> std::vector<T*> Runtime::findAll() const {
    std::vector<T*> out;
    const auto visit = [&out](const Scene& scene) {
        for (SceneObject* root : scene.roots()) {
            std::vector<T*> found;
            root->getAllInChildren(found, false);
            for (T* t : found) {
                if (t->enabled()) {
                    out.push_back(t);
                }
            }
        }
    };
    visit(*active_);
    visit(*persistent_);
    return out;
}

template <class T> T* Runtime::findFirst() const {
    auto all = findAll<T>();
    return all.empty() ? nullptr : all.front();
}

} // namespace engine
