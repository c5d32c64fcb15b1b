#pragma once
// The runtime as the engine's own parts see it: the hooks a model adds to the frame, and what
// the scene builder, the scene loader and the models reach inside the runtime. A game needs none
// of it; it uses runtime.h, SceneObject and Component.

#include "engine/scene/runtime.h"

#include <memory>
#include <span>
#include <string>

namespace engine {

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

class Runtime::Internal {
public:
    explicit Internal(Runtime& runtime) : rt_(runtime) {}

    // A model added by addModel is added as a system when it is one; these are for the others.
    void addSystem(RuntimeSystem* system) { rt_.addSystem(system); }
    void removeSystem(RuntimeSystem* system) { rt_.removeSystem(system); }

    // A new, inactive object in a scene being built (its id registered when given).
    SceneObject& createObjectIn(Scene& scene, std::string name, SceneObject* parent,
                                std::string id) {
        return rt_.createObjectIn(scene, std::move(name), parent, std::move(id));
    }
    // At the end of a frame (or at once, for a load made now): the active scene's objects are
    // destroyed, `incoming` becomes the active scene and activates.
    void swapScenes(std::unique_ptr<Scene> incoming) { rt_.swapScenes(std::move(incoming)); }
    // Destroys every object of a scene (a half-built one thrown away, say).
    void destroyScene(Scene& scene) { rt_.destroyScene(scene); }
    // While a whole scene is destroyed (replaced by a load, or with the runtime): its objects go
    // together, so none of them hears of the others leaving.
    bool unloadingScene() const { return rt_.unloadingScene_; }
    // Hands `fn` the trackers at and below the objects that moved since the last drain, once
    // each, in one list (see SceneObject::trackMoves).
    template <class F> void drainMoved(F&& fn) { rt_.drainMoved(std::forward<F>(fn)); }
    // The settings store, or null when the run has none.
    SettingsStore* store() const { return rt_.store_; }

private:
    Runtime& rt_;
};

inline Runtime::Internal Runtime::internal() {
    return Internal(*this);
}

} // namespace engine
