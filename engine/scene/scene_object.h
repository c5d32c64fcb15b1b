#pragma once
// A scene object: name, tag, layer, active flag, transform, components and children. Objects are
// made, parented, activated and destroyed through their runtime; everything else holds handles.

#include "engine/core/prefetch.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Component;
class KindDesc;
class Runtime;
class Scene;

// Part of something that keeps a copy of an object's world place (a collider's world shape).
// While it tracks an object, every change to the place or layer of that object or of an ancestor
// has it reported once when the runtime's queue of moves is next drained. The physics world
// drains the queue, so its colliders are the only trackers.
class MoveTracker {
private:
    friend class SceneObject;
    MoveTracker* nextOnObject_ = nullptr;
};

class alignas(64) SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    Runtime& runtime() const { return *runtime_; }
    Ref<SceneObject> ref() const { return {table_, slot_}; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);
    // The id the scene file gave this object ("" for objects made at run time).
    const std::string& id() const { return id_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs creation and enabling (or disabling) of the components concerned at once.
    void setActive(bool active);

    // Starts loading the object's place, layer and parent, which lie at its start, for a loop over
    // objects that lie apart in memory.
    void prefetch() const {
        prefetchLines(this, static_cast<size_t>(reinterpret_cast<const char*>(&parent_ + 1) -
                                                reinterpret_cast<const char*>(this)));
    }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const { return parent_; }
    std::span<SceneObject* const> children() const { return children_; }
    SceneObject* child(int index) const;
    // Re-parents, keeping the world position and rotation when asked to.
    void setParent(SceneObject* parent, bool keepWorld = true);
    Scene* scene() const { return scene_; }
    bool destroyRequested() const { return destroyRequested_; }

    // Models that cache world places (the physics world) ask to hear of moves.
    void trackMoves(MoveTracker& tracker);
    void untrackMoves(MoveTracker& tracker);
    // The place of this object changed: queues it, once until the queue is drained, when it has
    // trackers at or below it; the drain reports them all.
    void noteMoved();

    // "Root/Child/Leaf", for messages.
    std::string path() const;

    // Components.
    std::span<const std::unique_ptr<Component>> components() const { return components_; }
    // Changes whenever a component is added or removed, so a component that looked up a sibling
    // can keep it until then.
    uint32_t componentsVersion() const { return componentsVersion_; }
    template <class T> T* get() const;
    template <class T> Ref<T> getRef() const;
    template <class T> void getAll(std::vector<T*>& out) const;
    // Depth first from this object; inactive objects only when asked.
    template <class T> T* getInChildren(bool includeInactive = false) const;
    template <class T>
    void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* getInParent() const;
    template <class T, class... Args> T& add(Args&&... args);
    Component& add(const KindDesc& kind);

private:
    friend class Runtime;
    // Where the object stands in the runtime's queue of moves while it is drained.
    enum class MoveQueue : uint8_t { Out, Queued, Reported };

    SceneObject(Runtime& runtime, HandleTable* table, std::string name);
    Component& attach(std::unique_ptr<Component> component, uint32_t callbacks);
    void queueMove();
    // Adds the trackers at and below this object to `out` in the order of the hierarchy, passing
    // over the queued objects below that were reported already.
    void collectTrackers(std::vector<MoveTracker*>& out);
    int trackersInSubtree() const { return ownTrackers_ + trackersBelow_; }
    // Tells every ancestor that the trackers in this object's subtree, as it sees them, went from
    // `before` to `after`, as trackers come and go or this object changes parent.
    void countTrackersInAncestors(int before, int after);
    // Keeps trackedChildren_ as `child` gains its first tracker below or loses its last.
    void noteTrackedChild(SceneObject& child, bool tracked);

    // What a move reads and writes comes first, in the object's first cache line: the runtime,
    // the move trackers and the transform's local values (see Transform).
    Runtime* runtime_;
    MoveTracker* trackers_ = nullptr;
    int16_t ownTrackers_ = 0;
    MoveQueue moveQueue_ = MoveQueue::Out;
    // Trackers on the objects below, so a move looks only where there are some.
    int trackersBelow_ = 0;
    Transform transform_;
    // Then what a collider's refresh and a world place's walk up the parents read.
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    uint32_t componentsVersion_ = 0;
    SceneObject* parent_ = nullptr;
    HandleTable* table_;
    uint32_t slot_ = 0;
    // Where the runtime keeps this object in its list of all objects.
    size_t poolIndex_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string id_;
    std::vector<SceneObject*> children_;
    // The children with trackers in their subtrees, in child order: a move visits only these.
    std::vector<SceneObject*> trackedChildren_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
};

} // namespace engine

#include "engine/scene/component.h"

namespace engine {

template <class T> T* SceneObject::get() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T> Ref<T> SceneObject::getRef() const {
    T* t = get<T>();
    return t != nullptr ? refTo(*t) : Ref<T>();
}

template <class T> void SceneObject::getAll(std::vector<T*>& out) const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
        }
    }
}

template <class T> T* SceneObject::getInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return nullptr;
    }
    if (T* t = get<T>()) {
        return t;
    }
    for (SceneObject* c : children_) {
        if (T* t = c->getInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
void SceneObject::getAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return;
    }
    getAll(out);
    for (SceneObject* c : children_) {
        c->getAllInChildren(out, includeInactive);
    }
}

template <class T> T* SceneObject::getInParent() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (T* t = o->get<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <class T, class... Args> T& SceneObject::add(Args&&... args) {
    return static_cast<T&>(
        attach(std::make_unique<T>(std::forward<Args>(args)...), callbackMaskOf<T>()));
}

// Here, where the object is complete, so that the hot paths that reach a component's place
// through it pay no call.
inline Transform& Component::transform() const {
    return object_->transform();
}

} // namespace engine
