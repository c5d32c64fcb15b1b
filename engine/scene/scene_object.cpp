#include "engine/scene/scene_object.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <cassert>

namespace engine {

SceneObject::SceneObject(Runtime& runtime, HandleTable* table, std::string name)
    : runtime_(&runtime), table_(table), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are 0..31");
    layer_ = layer;
    // The physics world files colliders by layer; a change counts like a move of this object.
    queueOwnTrackers();
}

void SceneObject::setActive(bool active) {
    runtime_->setActive(*this, active);
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) {
        throw SceneDataError("'" + path() + "' has no child " + std::to_string(index) +
                             " (it has " + std::to_string(children_.size()) + ")");
    }
    return children_[static_cast<size_t>(index)];
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    runtime_->setParent(*this, parent, keepWorld);
}

void SceneObject::trackMoves(MoveTracker& tracker) {
    tracker.nextOnObject_ = trackers_;
    trackers_ = &tracker;
    ++ownTrackers_;
    countTrackersInAncestors(1);
}

void SceneObject::untrackMoves(MoveTracker& tracker) {
    for (MoveTracker** link = &trackers_; *link != nullptr; link = &(*link)->nextOnObject_) {
        if (*link == &tracker) {
            *link = tracker.nextOnObject_;
            tracker.nextOnObject_ = nullptr;
            --ownTrackers_;
            countTrackersInAncestors(-1);
            runtime_->unqueueMoved(tracker);
            return;
        }
    }
}

void SceneObject::noteMoved() {
    queueOwnTrackers();
    // Stops once every tracker below has been found: a car's detection volume is queued without
    // a visit to each of its wheels.
    int left = trackersBelow_;
    for (auto it = children_.begin(); left > 0 && it != children_.end(); ++it) {
        if (const int inChild = (*it)->trackersInSubtree(); inChild > 0) {
            (*it)->noteMoved();
            left -= inChild;
        }
    }
}

void SceneObject::queueOwnTrackers() {
    for (MoveTracker* t = trackers_; t != nullptr; t = t->nextOnObject_) {
        if (!t->queued_) {
            t->queued_ = true;
            runtime_->queueMoved(*t);
        }
    }
}

void SceneObject::countTrackersInAncestors(int delta) {
    for (SceneObject* p = parent_; p != nullptr; p = p->parent_) {
        p->trackersBelow_ += delta;
    }
}

std::string SceneObject::path() const {
    return parent_ != nullptr ? parent_->path() + "/" + name_ : name_;
}

Component& SceneObject::add(const KindDesc& kind) {
    assert(kind.make && "abstract kinds cannot be added");
    return attach(kind.make(), kind.callbacks);
}

Component& SceneObject::attach(std::unique_ptr<Component> component, uint32_t callbacks) {
    return runtime_->attach(*this, std::move(component), callbacks);
}

} // namespace engine
