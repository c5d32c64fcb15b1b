#pragma once
// The scene runtime: owns the scenes, their objects and components, the clocks, routines and
// scheduled calls, the log and trace, randomness, the single instances, and the models' systems.
// It reads no files: scenes come from the scene loader installed with the models.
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
//   9. end of frame: delayed destructions that are due, the scene loader's turn (a background
//      load's slice; a scene load that is ready replaces the active scene), watches
// A component whose start has not run gets no physics-step, trigger or update callback.

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/scene/assets.h"
#include "engine/scene/globals.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_object.h"
#include "engine/time/clock.h"
#include "engine/time/routine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class KindRegistry;
class RuntimeSystem;
class SettingsStore;
class TemplateAsset;
struct OperationDesc;

struct RuntimeConfig {
    // Where the run's assets live; the scene loader and the models read their files from it,
    // the runtime reads none.
    std::filesystem::path assetsDir;
    uint64_t seed = 1;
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

    // The engine's models (physics world, audio, rendering, UI, input, device services, the
    // scene loader), one of each type, owned by the runtime; a model that is also a
    // RuntimeSystem is added as one, in the order the models are added. Components reach them
    // with model<T>().
    template <class T> T& addModel(std::unique_ptr<T> model);
    template <class T> T* findModel() const;
    template <class T> T& model() const;

    // [SECTION] Frames
    void runFrame(double realStep);
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }

    // [SECTION] Objects
    // A new object at the root of the active scene (or under `parent`), active.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // A copy of `original` and its children at a world position and rotation, in the active
    // scene (or under `parent`); references into the original point into the copy.
    SceneObject& instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                             SceneObject* parent = nullptr);
    // A copy of a template (an ObjectTemplate) placed the same way.
    SceneObject& instantiate(const TemplateAsset& tmpl, glm::vec3 position, glm::quat rotation,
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
    Scene& activeScene() { return *active_; }
    const std::string& activeSceneName() const { return active_->name(); }
    // The scene loader installed with the models; null when there is none.
    SceneLoader* sceneLoader() const { return sceneLoader_; }
    void setSceneLoader(SceneLoader* loader) { sceneLoader_ = loader; }
    // Asks the scene loader for a scene by name or build position (see SceneLoader::load); the
    // active scene is replaced at the end of a frame. Without a loader: one line, and the
    // current scene stays.
    std::shared_ptr<SceneLoad> loadScene(std::string_view name,
                                         LoadMode mode = LoadMode::EndOfFrame);
    std::shared_ptr<SceneLoad> loadScene(int buildIndex, LoadMode mode = LoadMode::EndOfFrame);
    // While a whole scene is destroyed (replaced by a load, or with the runtime): a disable
    // callback then need not tell objects of that scene, which are going too.
    bool unloadingScene() const { return unloadingScene_; }

    // [SECTION] Operations and callbacks
    // Calls a hook on a component inside the error boundary: an exception is logged, not raised.
    template <class F> void guarded(Component& c, const char* hook, F&& fn);
    // "Kind on 'object/path'", as error lines name a component.
    std::string describe(const Component& c) const;
    // Calls an operation as a scene event does, inside the error boundary.
    void invoke(Component& c, const OperationDesc& op, std::span<const Value> args);

    // Called at the end of every frame (the CLI's watches).
    void addFrameObserver(std::function<void()> observer) {
        frameObservers_.push_back(std::move(observer));
    }

    // What the scene builder, the scene loader and the models use (runtime_internal.h).
    class Internal;
    Internal internal();

private:
    // Objects and components reach their runtime's bookkeeping directly.
    friend class Component;
    friend class SceneObject;
    friend class Transform;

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

    void addSystem(RuntimeSystem* system);
    void removeSystem(RuntimeSystem* system);
    // A new, inactive object in a scene being built.
    SceneObject& createObjectIn(Scene& scene, std::string name, SceneObject* parent,
                                std::string id);
    void setActive(SceneObject& object, bool active);
    void setComponentEnabled(Component& component, bool enabled);
    Component& attach(SceneObject& object, std::unique_ptr<Component> component,
                      uint32_t callbacks);
    void setParent(SceneObject& object, SceneObject* parent, bool keepWorld);
    void registerId(SceneObject& object, std::string id);
    void logCallbackError(const Component& c, const char* hook, const char* what);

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
    void destroyComponentNow(Component& component);
    // Destroys the active scene's objects, then makes `incoming` the active scene and activates
    // it.
    void swapScenes(std::unique_ptr<Scene> incoming);
    void destroyScene(Scene& scene);
    std::shared_ptr<SceneLoad> refuseLoad(std::string name, const std::string& what);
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
    SceneLoader* sceneLoader_ = nullptr;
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
