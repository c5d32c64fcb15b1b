#include "engine/scene/scene_object.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <cassert>

namespace engine {

SceneObject::SceneObject(Runtime& runtime, HandleTable* table, std::string name)
    : runtime_(&runtime), transform_(*this), table_(table), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are 0..31");
    layer_ = layer;
    // The physics world files colliders by layer; a change counts like a move of this object.
    queueMove();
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
    assert(ownTrackers_ < INT16_MAX && "too many trackers on one object");
    ++ownTrackers_;
    countTrackersInAncestors(trackersInSubtree() - 1, trackersInSubtree());
}

void SceneObject::untrackMoves(MoveTracker& tracker) {
    for (MoveTracker** link = &trackers_; *link != nullptr; link = &(*link)->nextOnObject_) {
        if (*link == &tracker) {
            *link = tracker.nextOnObject_;
            tracker.nextOnObject_ = nullptr;
            --ownTrackers_;
            countTrackersInAncestors(trackersInSubtree() + 1, trackersInSubtree());
            return;
        }
    }
}

void SceneObject::noteMoved() {
    runtime_->countMove();
    queueMove();
}

void SceneObject::queueMove() {
    // What hangs below is looked at once, when the queue is drained: a car that moves in every
    // step costs a flag here.
    if (moveQueue_ == MoveQueue::Out && trackersInSubtree() > 0) {
        moveQueue_ = MoveQueue::Queued;
        runtime_->queueMoved(*this);
    }
}

void SceneObject::collectTrackers(std::vector<MoveTracker*>& out) {
    // One tracker, the usual case, is taken without a look at it: it lies apart from its object.
    if (ownTrackers_ == 1) {
        out.push_back(trackers_);
    } else {
        for (MoveTracker* t = trackers_; t != nullptr; t = t->nextOnObject_) {
            out.push_back(t);
        }
    }
    // Only the children with trackers below are visited: a car's detection volume is found
    // without a look at each of its wheels.
    for (SceneObject* child : trackedChildren_) {
        if (child->moveQueue_ == MoveQueue::Reported) {
            continue;
        }
        if (child->moveQueue_ == MoveQueue::Queued) {
            child->moveQueue_ = MoveQueue::Reported;
        }
        child->collectTrackers(out);
    }
}

void SceneObject::countTrackersInAncestors(int before, int after) {
    SceneObject* child = this;
    for (SceneObject* p = parent_; p != nullptr && before != after; child = p, p = p->parent_) {
        const int parentBefore = p->trackersInSubtree();
        p->trackersBelow_ += after - before;
        if ((before > 0) != (after > 0)) {
            p->noteTrackedChild(*child, after > 0);
        }
        before = parentBefore;
        after = p->trackersInSubtree();
    }
}

void SceneObject::noteTrackedChild(SceneObject& child, bool tracked) {
    if (!tracked) {
        std::erase(trackedChildren_, &child);
        return;
    }
    // In child order, so that moves are reported in the order of the hierarchy.
    auto at = trackedChildren_.begin();
    for (const SceneObject* c : children_) {
        if (c == &child) {
            break;
        }
        if (at != trackedChildren_.end() && *at == c) {
            ++at;
        }
    }
    trackedChildren_.insert(at, &child);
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
