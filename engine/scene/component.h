#pragma once
// The base of every component kind. The runtime calls the lifecycle hooks in the frame order of
// the runtime (see runtime.h); a kind overrides only the hooks it needs, and the runtime calls
// only the hooks a kind overrides.

#include "engine/scene/handle.h"
#include "engine/time/routine.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace engine {

class Collider;
class KindDesc;
class KindRegistry;
class Log;
class Runtime;
class SceneObject;
class Transform;

enum CallbackBit : uint32_t {
    kPhysicsStepBit = 1U << 0,
    kUpdateBit = 1U << 1,
    kLateUpdateBit = 1U << 2,
    kPrefetchBit = 1U << 3,
};

class Component {
public:
    Component() = default;
    // A copy is a fresh component with the same kind-described fields; see KindDesc::clone.
    Component(const Component&) : Component() {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& object() const { return *object_; }
    // Defined in scene_object.h, inline, since it is on the hot paths.
    Transform& transform() const;
    Runtime& runtime() const { return *runtime_; }
    Log& log() const;
    const KindDesc* kind() const { return kind_; }
    // The kind's registered name, or "component" for kinds not described to the registry.
    std::string_view kindName() const;
    Ref<Component> ref() const { return {table_, slot_}; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Lifecycle hooks.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    // Called a few components ahead of this one's per-frame hook, to start loading the memory
    // that hook reads first (its path's samples, its wheels) while the components before it run:
    // scattered loads then overlap instead of each stalling in turn. It only prefetches.
    virtual void prefetchHooks() const {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerLeave(Collider& /*other*/) {}

    // Routines owned by this component: they end when its object is deactivated or destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& routine);
    void stopAllRoutines();

    // Calls of one of this kind's operations by name, after a delay of scaled time. They belong to
    // this component and are dropped when its object is destroyed.
    void schedule(std::string_view operation, float delay);
    void scheduleRepeating(std::string_view operation, float delay, float interval);
    void cancelScheduled(std::string_view operation);
    void cancelAllScheduled();
    bool isScheduled(std::string_view operation) const;

private:
    friend class Runtime;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    Runtime* runtime_ = nullptr;
    const KindDesc* kind_ = nullptr;
    HandleTable* table_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t callbacks_ = 0;
    // Position in the runtime's per-hook lists, or -1.
    int32_t listIndex_[3] = {-1, -1, -1};
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startPending_ = false;
    bool enabledCalled_ = false;
};

template <class T>
requires std::is_base_of_v<Component, T> Ref<T> refTo(const T& component) {
    return Ref<T>(component.ref(), UncheckedCast{});
}

// Which per-frame hooks a kind overrides, found at compile time.
template <class T> constexpr uint32_t callbackMaskOf() {
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>) {
        mask |= kPhysicsStepBit;
    }
    if constexpr (!std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>) {
        mask |= kUpdateBit;
    }
    if constexpr (!std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>) {
        mask |= kLateUpdateBit;
    }
    if constexpr (!std::is_same_v<decltype(&T::prefetchHooks), void (Component::*)() const>) {
        mask |= kPrefetchBit;
    }
    return mask;
}

} // namespace engine
