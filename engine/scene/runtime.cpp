/*
 * Drives a scene frame by frame and carries its objects and components from creation to
 * destruction. Activation goes through refreshActive, which creates, enables and disables
 * components; a newly enabled one waits in pendingStart_ and, once started, joins the hook lists
 * that runFrame walks. Requested destruction is queued and carried out in endOfFrame, so code that
 * asks for it can go on using the target for the rest of the frame. Queued destructions and
 * scheduled calls hold handles, which read as empty once the target has gone, while the hook lists
 * and pendingStart_ hold raw pointers that must be cleared by hand.
 */
#include "engine/scene/runtime.h"

#include "engine/core/prefetch.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime_internal.h"
#include "engine/scene/template_asset.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

// Each hook number is an index into lists_ and listIndex_, a position in runHook's kNames and a
// bit position in a component's callbacks_ mask, so the three must change together. Late update,
// for one, is list 2 and mask bit 1 << 2 = 4.
constexpr int kPhysicsHook = 0;
constexpr int kUpdateHook = 1;
constexpr int kLateUpdateHook = 2;
// Slack for comparing due times with the clock. Ten steps of 0.1 add up to 0.9999999999999999 in a
// double, and a call due at 1.0 should run then, not a frame later.
constexpr double kEpsilon = 1e-9;

} // namespace

Runtime::Runtime(const KindRegistry& kinds, RuntimeConfig config)
    : kinds_(kinds), config_(std::move(config)), routines_(clock_, log_), random_(config_.seed),
      handles_(new HandleTable()), active_(std::make_unique<Scene>("", -1)),
      persistent_(std::make_unique<Scene>("(survives loads)", -1)) {
    // refreshActive lets a root be active only while its scene is loaded, so both starting scenes
    // are marked here; otherwise objects made before the first swap would stay inactive.
    active_->loaded_ = true;
    persistent_->loaded_ = true;
    trace_.setClock([this] { return clock_.time(); }, [this] { return clock_.frameCount(); });
    log_.addListener([this](LogLevel level, std::string_view text) {
        if (trace_.enabled()) {
            trace_.write("log", {{"level", logLevelName(level)}, {"text", text}});
        }
    });
    routines_.setOwnerDescriber([this](const HandleBase& owner) {
        auto* c = static_cast<Component*>(owner.target());
        return c != nullptr ? describe(*c) : std::string("a destroyed component");
    });
}

Runtime::~Runtime() {
    // Components may reach the runtime and its models while they go; run their last callbacks
    // while both stand.
    destroyScene(*active_);
    destroyScene(*persistent_);
    sceneLoader_ = nullptr;
    systems_.clear();
    // Popped from the back one at a time, so the models earlier in the list still exist while a
    // later one goes; clear() promises no such order.
    while (!models_.empty()) {
        models_.pop_back();
    }
    // Emptying the slots comes before giving up the runtime's own reference, since the table may
    // live on. Handles held elsewhere, and those in members destroyed after this body, keep it
    // allocated and now read as empty; the last of them deletes it.
    handles_->close();
    handles_->releaseRef();
}

SettingsStore& Runtime::store() {
    if (store_ == nullptr) {
        throw std::logic_error("this runtime has no settings store; the platform sets one");
    }
    return *store_;
}

// Systems are held as plain pointers and called in the order they were added. The frame loops
// iterate over systems_ directly, so a system must not add or remove one from inside its own call.
void Runtime::addSystem(RuntimeSystem* system) {
    systems_.push_back(system);
}

void Runtime::removeSystem(RuntimeSystem* system) {
    std::erase(systems_, system);
}

// [SECTION] Frames

void Runtime::runFrame(double realStep) {
    const int steps = clock_.beginFrame(realStep);
    // Starts run ahead of the physics steps so that new components take part in them, and again
    // after input, since physics and input can enable more. What is enabled later in the frame
    // starts in the next one.
    runStarts();
    runPhysicsSteps(steps);
    for (RuntimeSystem* s : systems_) {
        s->processInput();
    }
    runStarts();
    runHook(kUpdateHook);
    runScheduledCalls();
    routines_.resumeDue();
    runHook(kLateUpdateHook);
    for (RuntimeSystem* s : systems_) {
        s->render();
    }
    endOfFrame();
}

void Runtime::runStarts() {
    // Components enabled by a start step start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        // Cleared before the checks, so that a component disabled while it waited is skipped now
        // but can be queued again by its next enable.
        c->startPending_ = false;
        if (c->started_ || !c->enabledCalled_) {
            continue;
        }
        // Set before the callback: if onStart disables the component and enables it again,
        // enableComponent puts it straight into the lists rather than queueing a second start. The
        // check afterwards leaves out a component that ended up disabled.
        c->started_ = true;
        guarded(*c, "start", [c] { c->onStart(); });
        if (c->enabledCalled_) {
            addToLists(*c);
        }
    }
    pendingStart_.clear();
}

void Runtime::queueMoved(SceneObject& object) {
    movedObjects_.push_back(&object);
}

void Runtime::runPhysicsSteps(int steps) {
    for (int i = 0; i < steps; ++i) {
        clock_.beginPhysicsStep();
        runHook(kPhysicsHook);
        for (RuntimeSystem* s : systems_) {
            s->physicsStep();
        }
        clock_.endPhysicsStep();
    }
}

void Runtime::runHook(int hook) {
    compactList(hook);
    static constexpr const char* kNames[] = {"physics step", "update", "late update"};
    auto& list = lists_[hook];
    // Components added during the pass have their first call next frame.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        prefetchAhead(list, i);
        Component* c = list[i];
        // A component removed during the pass leaves a null behind instead of shifting the rest,
        // so none is skipped or called twice.
        if (c == nullptr) {
            continue;
        }
        // The try block is inside the loop, so a throwing component costs only its own call: the
        // error is logged and the pass goes on with the next.
        try {
            switch (hook) {
            case kPhysicsHook:
                c->onPhysicsStep();
                break;
            case kUpdateHook:
                c->onUpdate();
                break;
            default:
                c->onLateUpdate();
                break;
            }
        } catch (const std::exception& e) {
            logCallbackError(*c, kNames[hook], e.what());
        }
    }
}

void Runtime::prefetchAhead(const std::vector<Component*>& list, size_t i) {
    // In stages, since what a component's hook reads hangs off the component: far ahead its
    // first cache line; then, with that in, all of its lines (the first again costs less than
    // the arithmetic to leave it out) and its object's place; then, with all of it in, what it
    // asks for itself.
    constexpr size_t kHeadAhead = 12;
    constexpr size_t kBodyAhead = 8;
    constexpr size_t kHooksAhead = 4;
    const size_t count = list.size();
    if (i + kHeadAhead < count) {
        // The entry may be null here; a prefetch of a bad address does not fault, so no test is
        // needed. The later stages read through the pointer and do test it.
        __builtin_prefetch(list[i + kHeadAhead]);
    }
    if (i + kBodyAhead < count) {
        if (const Component* c = list[i + kBodyAhead]) {
            if (c->kind_ != nullptr) {
                prefetchLines(c, c->kind_->size);
            }
            c->object_->transform().prefetchLocal();
        }
    }
    if (i + kHooksAhead < count) {
        if (const Component* c = list[i + kHooksAhead];
            c != nullptr && (c->callbacks_ & kPrefetchBit) != 0) {
            c->prefetchHooks();
        }
    }
}

// Closes the gaps left by removeFromLists, keeping the call order and renumbering each survivor.
// [A, null, B] becomes [A, B] and B's index goes from 2 to 1. It must not run during a pass, whose
// position in the list would then be wrong.
void Runtime::compactList(int hook) {
    if (!listDirty_[hook]) {
        return;
    }
    auto& list = lists_[hook];
    size_t out = 0;
    for (Component* c : list) {
        if (c != nullptr) {
            c->listIndex_[hook] = static_cast<int32_t>(out);
            list[out++] = c;
        }
    }
    list.resize(out);
    listDirty_[hook] = false;
}

// A listIndex_ below zero means the component is not in that list, which makes a repeated add
// harmless.
void Runtime::addToLists(Component& c) {
    for (int hook = 0; hook < 3; ++hook) {
        if ((c.callbacks_ & (1U << hook)) != 0 && c.listIndex_[hook] < 0) {
            c.listIndex_[hook] = static_cast<int32_t>(lists_[hook].size());
            lists_[hook].push_back(&c);
        }
    }
}

void Runtime::removeFromLists(Component& c) {
    for (int hook = 0; hook < 3; ++hook) {
        if (c.listIndex_[hook] >= 0) {
            lists_[hook][static_cast<size_t>(c.listIndex_[hook])] = nullptr;
            c.listIndex_[hook] = -1;
            listDirty_[hook] = true;
        }
    }
}

void Runtime::runScheduledCalls() {
    // Calls scheduled while this runs are appended and wait for their own time.
    const size_t count = scheduled_.size();
    bool anyDone = false;
    for (size_t i = 0; i < count; ++i) {
        // This reference must not be used after invoke below: the operation may schedule another
        // call, and growing scheduled_ can move its entries. That is why the operation pointer is
        // copied out and the entry is updated first.
        ScheduledCall& call = scheduled_[i];
        if (call.operation == nullptr) {
            anyDone = true;
            continue;
        }
        Component* c = call.owner.get();
        if (c == nullptr) {
            call.operation = nullptr;
            anyDone = true;
            continue;
        }
        // The frame test keeps a call from running in the frame that scheduled it, even with no
        // delay. Whether the owner is enabled or active is not considered; only its destruction
        // drops the call.
        if (clock_.frameCount() <= call.frame || clock_.time() + kEpsilon < call.dueAt) {
            continue;
        }
        const OperationDesc* op = call.operation;
        // The next due time counts from the last due time, not from now, so late frames add no
        // drift: a call due at 1.0 with interval 0.5 that runs at 1.02 is next due at 1.5. An
        // entry runs at most once per pass, and the smallest step keeps a zero interval moving
        // forward.
        if (call.interval >= 0.0) {
            call.dueAt += std::max(call.interval, 1e-6);
        } else {
            // A one-time call is retired before it runs, so its operation can schedule itself
            // again as a new entry.
            call.operation = nullptr;
            anyDone = true;
        }
        invoke(*c, *op, {});
    }
    if (anyDone) {
        std::erase_if(scheduled_, [](const ScheduledCall& s) { return s.operation == nullptr; });
    }
}

void Runtime::endOfFrame() {
    if (!pendingDestroy_.empty()) {
        // Destroying may request more destruction; those wait for their own due time.
        std::vector<PendingDestroy> due;
        // Due entries are moved to a separate vector before anything is destroyed, because the
        // callbacks may append to pendingDestroy_ while this would still be walking it.
        std::erase_if(pendingDestroy_, [&](PendingDestroy& p) {
            if (!p.object && !p.component) {
                return true;
            }
            if (clock_.time() + kEpsilon >= p.dueAt) {
                due.push_back(std::move(p));
                return true;
            }
            return false;
        });
        // The handles are resolved again here, since an earlier entry may have destroyed a later
        // one's target, as when a parent and its child are both due.
        for (auto& p : due) {
            if (SceneObject* o = p.object.get()) {
                destroyNow(*o);
            } else if (Component* c = p.component.get()) {
                destroyComponentNow(*c);
            }
        }
    }
    if (sceneLoader_ != nullptr) {
        sceneLoader_->endOfFrame();
    }
    for (auto& observer : frameObservers_) {
        observer();
    }
}

// [SECTION] Objects

SceneObject& Runtime::createObject(std::string name, SceneObject* parent) {
    Scene& scene = parent != nullptr ? *parent->scene() : *active_;
    SceneObject& o = createObjectIn(scene, std::move(name), parent, "");
    refreshActive(o);
    return o;
}

// Leaves the object's active state alone, so no callbacks run from here. The caller refreshes it
// when the object is ready: createObject at once, instantiate after the fields are copied.
SceneObject& Runtime::createObjectIn(Scene& scene, std::string name, SceneObject* parent,
                                     std::string id) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, handles_, std::move(name)));
    SceneObject& o = *owned;
    o.slot_ = handles_->allocate(&o);
    o.scene_ = &scene;
    o.poolIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent != nullptr) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    } else {
        scene.addRoot(o);
    }
    if (!id.empty()) {
        registerId(o, std::move(id));
    }
    return o;
}

// A later object with the same id takes over the entry, which is why releaseObject checks whose
// entry it is before erasing it.
void Runtime::registerId(SceneObject& object, std::string id) {
    object.id_ = id;
    object.scene_->ids_[std::move(id)] = &object;
}

void Runtime::setActive(SceneObject& object, bool active) {
    if (object.activeSelf_ == active) {
        return;
    }
    object.activeSelf_ = active;
    refreshActive(object);
}

// Brings an object in line with its own flag and its parent's state, or its scene's loaded state
// for a root. When the result is unchanged the children are not visited, since nothing they depend
// on has changed.
void Runtime::refreshActive(SceneObject& o) {
    const bool parentActive =
        o.parent_ != nullptr ? o.parent_->activeInHierarchy_ : o.scene_->loaded_;
    const bool should = o.activeSelf_ && parentActive;
    if (should == o.activeInHierarchy_) {
        return;
    }
    // Stored before any callback, so that a callback that switches the object again is compared
    // with the new state. The loops below read it again for the same reason.
    o.activeInHierarchy_ = should;
    if (should) {
        // Creation may add components; index, since the list can grow.
        for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
            Component& c = *o.components_[i];
            // Disabled components are created too; only the enable step depends on enabled_.
            createComponent(c);
            if (c.enabled_ && o.activeInHierarchy_) {
                enableComponent(c);
            }
        }
    } else {
        for (size_t i = 0; i < o.components_.size(); ++i) {
            disableComponent(*o.components_[i]);
        }
        // Routines stop when the object goes inactive, after every component has been disabled.
        // Disabling a single component through setComponentEnabled leaves its routines running.
        for (size_t i = 0; i < o.components_.size(); ++i) {
            routines_.stopOwnedBy(o.components_[i]->ref());
        }
    }
    // Children may be re-parented by a callback; walk a copy.
    const std::vector<SceneObject*> children = o.children_;
    // A child moved elsewhere by a callback is skipped, because setParent has already refreshed it
    // under its new parent.
    for (SceneObject* child : children) {
        if (child->parent_ == &o) {
            refreshActive(*child);
        }
    }
}

void Runtime::createComponent(Component& c) {
    if (c.created_) {
        return;
    }
    c.created_ = true;
    guarded(c, "create", [&c] { c.onCreate(); });
}

// enabledCalled_ records that onEnable has run without a matching onDisable, so the two alternate.
// It is tested again after the callback, as onEnable may disable its own component.
void Runtime::enableComponent(Component& c) {
    if (c.enabledCalled_) {
        return;
    }
    c.enabledCalled_ = true;
    guarded(c, "enable", [&c] { c.onEnable(); });
    if (!c.enabledCalled_) {
        return;
    }
    if (c.started_) {
        addToLists(c);
    } else if (!c.startPending_) {
        c.startPending_ = true;
        pendingStart_.push_back(&c);
    }
}

// An entry in pendingStart_ is left where it is; runStarts passes over it unless the component is
// enabled again by then.
void Runtime::disableComponent(Component& c) {
    if (!c.enabledCalled_) {
        return;
    }
    c.enabledCalled_ = false;
    removeFromLists(c);
    guarded(c, "disable", [&c] { c.onDisable(); });
}

// enabled_ is the setting and enabledCalled_ the state. On an inactive object only the setting
// changes, and refreshActive applies it when the object becomes active.
void Runtime::setComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) {
        return;
    }
    c.enabled_ = enabled;
    if (!c.object_->activeInHierarchy_) {
        return;
    }
    if (enabled) {
        enableComponent(c);
    } else {
        disableComponent(c);
    }
}

Component& Runtime::attach(SceneObject& object, std::unique_ptr<Component> component,
                           uint32_t callbacks) {
    Component& c = *component;
    c.object_ = &object;
    c.runtime_ = this;
    c.table_ = handles_;
    // The slot must hold the address as a Component*, because Ref::cast goes from void* back
    // through Component* to the derived type. A derived pointer stored here could come back as the
    // wrong address.
    c.slot_ = handles_->allocate(&c);
    c.kind_ = kinds_.find(std::type_index(typeid(c)));
    c.callbacks_ = c.kind_ != nullptr ? c.kind_->callbacks : callbacks;
    object.components_.push_back(std::move(component));
    ++object.componentsVersion_;
    if (object.activeInHierarchy_) {
        createComponent(c);
        // onCreate may have deactivated the object, so its state is read again before enabling.
        if (c.enabled_ && object.activeInHierarchy_) {
            enableComponent(c);
        }
    }
    return c;
}

void Runtime::setParent(SceneObject& object, SceneObject* parent, bool keepWorld) {
    assert(parent != &object && "an object cannot be its own parent");
    if (object.parent_ == parent) {
        return;
    }
    // Read while the old parent is still linked, since the world position and rotation depend on
    // it.
    const glm::vec3 position = object.transform_.position();
    const glm::quat rotation = object.transform_.rotation();
    const int trackers = object.trackersInSubtree();
    // The subtree's trackers are taken off the old ancestors before parent_ changes and counted in
    // the new ones after it, so each call walks the right chain.
    object.countTrackersInAncestors(trackers, 0);
    removeFromParentOrRoots(object);
    object.parent_ = parent;
    if (parent != nullptr) {
        parent->children_.push_back(&object);
        object.scene_ = parent->scene_;
    } else {
        object.scene_->addRoot(object);
    }
    object.countTrackersInAncestors(0, trackers);
    object.transform_.parentChanged();
    // Only position and rotation are restored, so the world scale can still change with the new
    // parent. Without keepWorld the local values stay and the object moves along with its new
    // parent.
    if (keepWorld) {
        object.transform_.setPositionAndRotation(position, rotation);
    }
    refreshActive(object);
}

void Runtime::collectMoved() {
    // The moved objects lie apart in memory, and what hangs off each more so: each object's
    // tracked children are asked for a few objects ahead, then the children themselves.
    constexpr size_t kListsAhead = 4;
    constexpr size_t kChildrenAhead = 2;
    const size_t count = movedObjects_.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kListsAhead < count) {
            __builtin_prefetch(movedObjects_[i + kListsAhead]->trackedChildren_.data());
        }
        if (i + kChildrenAhead < count) {
            for (const SceneObject* child : movedObjects_[i + kChildrenAhead]->trackedChildren_) {
                __builtin_prefetch(child);
            }
        }
        SceneObject& o = *movedObjects_[i];
        if (o.moveQueue_ == SceneObject::MoveQueue::Queued) {
            o.moveQueue_ = SceneObject::MoveQueue::Reported;
            o.collectTrackers(moved_);
        }
    }
    // Reset in a second loop, so the marks of the first hold until every object has been looked
    // at. Out has to mean absent from movedObjects_, as releaseObject relies on it to skip the
    // search.
    for (SceneObject* o : movedObjects_) {
        o->moveQueue_ = SceneObject::MoveQueue::Out;
    }
    movedObjects_.clear();
}

// Unlinks one side only: object.parent_ still points to the old parent, and the caller has to set
// it.
void Runtime::removeFromParentOrRoots(SceneObject& object) {
    if (object.parent_ != nullptr) {
        std::erase(object.parent_->children_, &object);
        std::erase(object.parent_->trackedChildren_, &object);
    } else {
        object.scene_->removeRoot(object);
    }
}

void Runtime::markSurvivesLoads(SceneObject& object) {
    // Scenes are unloaded by their roots, so the object must be a root of the persistent scene to
    // survive; left under its parent it would be destroyed with it.
    if (object.parent_ != nullptr) {
        setParent(object, nullptr, true);
    }
    if (object.scene_ == persistent_.get()) {
        return;
    }
    object.scene_->removeRoot(object);
    persistent_->addRoot(object);
    // Ids stay findable: the persistent scene keeps them.
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->id_.empty()) {
            o->scene_->ids_.erase(o->id_);
            persistent_->ids_[o->id_] = o;
        }
        o->scene_ = persistent_.get();
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
}

// Only queues the request. A negative delay counts as zero, and zero means the next endOfFrame.
// Asking twice is harmless, because the second entry's handle is empty by the time it is resolved.
void Runtime::destroy(SceneObject& object, float delay) {
    pendingDestroy_.push_back(
        {object.ref(), Ref<Component>(), clock_.time() + std::max(0.0f, delay)});
}

void Runtime::destroy(Component& component) {
    pendingDestroy_.push_back({Ref<SceneObject>(), component.ref(), clock_.time()});
}

void Runtime::destroyComponentNow(Component& component) {
    SceneObject& o = *component.object_;
    auto it = std::find_if(o.components_.begin(), o.components_.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it == o.components_.end()) {
        return;
    }
    disableComponent(component);
    routines_.stopOwnedBy(component.ref());
    if (component.created_) {
        guarded(component, "destroy", [&component] { component.onDestroy(); });
    }
    if (component.startPending_) {
        std::erase(pendingStart_, &component);
    }
    // Released after the callbacks, so handles to the component still work inside onDisable and
    // onDestroy, and before the erase that deletes it.
    handles_->release(component.slot_);
    o.components_.erase(it);
    ++o.componentsVersion_;
}

void Runtime::destroyNow(SceneObject& object) {
    if (object.destroyRequested_) {
        return;
    }
    object.destroyRequested_ = true;
    // Leave the hierarchy first, so disable callbacks see the object as inactive.
    if (object.activeInHierarchy_) {
        object.activeSelf_ = false;
        refreshActive(object);
    }
    // Gathers the whole subtree with each parent ahead of its children. For A with children B and
    // C the order is A, C, B, because the stack takes the last child first.
    std::vector<SceneObject*> all;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->destroyRequested_ = true;
        all.push_back(o);
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
    // Every onDestroy runs before anything is unlinked or freed, so a callback can still reach the
    // other objects of the subtree. Components that were never created get no onDestroy.
    for (SceneObject* o : all) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            routines_.stopOwnedBy(c.ref());
            if (c.created_) {
                guarded(c, "destroy", [&c] { c.onDestroy(); });
            }
        }
    }
    removeFromParentOrRoots(object);
    object.parent_ = nullptr;
    for (SceneObject* o : all) {
        releaseObject(*o);
    }
}

void Runtime::releaseObject(SceneObject& o) {
    // Its trackers, colliders, left the move queue as they were disabled.
    assert(o.ownTrackers_ == 0 && "a tracker outlived its object");
    if (o.moveQueue_ != SceneObject::MoveQueue::Out) {
        std::erase(movedObjects_, &o);
    }
    // These lists hold raw pointers, so the entries must go before the components are freed with
    // the object below.
    for (auto& c : o.components_) {
        removeFromLists(*c);
        if (c->startPending_) {
            std::erase(pendingStart_, c.get());
        }
        handles_->release(c->slot_);
    }
    if (!o.id_.empty()) {
        auto it = o.scene_->ids_.find(o.id_);
        if (it != o.scene_->ids_.end() && it->second == &o) {
            o.scene_->ids_.erase(it);
        }
    }
    handles_->release(o.slot_);
    // Swap with the last, so releasing a whole scene stays linear in its objects.
    const size_t index = o.poolIndex_;
    // The last object takes over the freed index: releasing index 1 of 5 moves the object at 4 to
    // 1. Its poolIndex_ is updated before pop_back frees `o`, which must not be touched
    // afterwards. objects_ therefore does not stay in creation order.
    std::swap(objects_[index], objects_.back());
    objects_[index]->poolIndex_ = index;
    objects_.pop_back();
}

// Prefers an active match in the current scene, then a surviving object if it is active or the
// scene has no match. Otherwise the inactive match in the scene is returned, or null when neither
// scene knows the id.
SceneObject* Runtime::findById(std::string_view id) const {
    SceneObject* inScene = active_->findById(id);
    if (inScene && inScene->activeInHierarchy()) {
        return inScene;
    }
    // A scene may bring a copy of a surviving object that has switched itself off to make way
    // for the original: the id then names the original.
    SceneObject* surviving = persistent_->findById(id);
    if (surviving && (!inScene || surviving->activeInHierarchy())) {
        return surviving;
    }
    return inScene;
}

// `fn` must not create or release objects, as that changes objects_ during the loop. Calling
// destroy() is fine, since it only queues.
void Runtime::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    for (const auto& o : objects_) {
        fn(*o);
    }
}

std::string Runtime::describe(const Component& c) const {
    return std::string(c.kindName()) + " on '" + c.object_->path() + "'";
}

void Runtime::logCallbackError(const Component& c, const char* hook, const char* what) {
    log_.error(describe(c) + ": " + hook + ": " + what);
}

void Runtime::invoke(Component& c, const OperationDesc& op, std::span<const Value> args) {
    guarded(c, op.name, [&] { op.invoke(c, args); });
}

// [SECTION] Copies

namespace {

// Anything not in the maps is returned as it is, so a copied field that points inside the original
// hierarchy is redirected to the copy, while one that points outside keeps its target.
class CopyMap : public RemapContext {
public:
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    SceneObject* map(SceneObject* o) const override {
        auto it = objects.find(o);
        return it != objects.end() ? it->second : o;
    }
    Component* map(Component* c) const override {
        auto it = components.find(c);
        return it != components.end() ? it->second : c;
    }
};

// Matches children by position, which works because cloneHierarchy has just built them in the
// original's order.
void pairUp(const SceneObject& from, SceneObject& to, CopyMap& map) {
    map.objects[&from] = &to;
    for (size_t i = 0; i < from.children().size(); ++i) {
        pairUp(*from.children()[i], *to.children()[i], map);
    }
}

} // namespace

// Copies objects, without components or ids. An id names one object, and a copy that registered it
// would take the original's entry.
SceneObject& Runtime::cloneHierarchy(const SceneObject& original, SceneObject* parent) {
    Scene& scene = parent != nullptr ? *parent->scene_ : *active_;
    SceneObject& copy = createObjectIn(scene, original.name_, parent, "");
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.activeSelf_ = original.activeSelf_;
    copy.transform_.setLocal(original.transform_.localPosition(),
                             original.transform_.localRotation());
    copy.transform_.setLocalScale(original.transform_.localScale());
    for (SceneObject* child : original.children_) {
        cloneHierarchy(*child, &copy);
    }
    return copy;
}

SceneObject& Runtime::instantiate(const SceneObject& original, glm::vec3 position,
                                  glm::quat rotation, SceneObject* parent) {
    SceneObject& copy = cloneHierarchy(original, parent);
    // Nothing of the copy may run before every field is in place.
    const bool active = copy.activeSelf_;
    copy.activeSelf_ = false;
    CopyMap map;
    pairUp(original, copy, map);
    std::vector<std::pair<const Component*, Component*>> made;
    // The map's order is unspecified, but no callback depends on it: the copy is still inactive,
    // so attach only stores each component, and refreshActive later visits them in hierarchy
    // order.
    for (const auto& [from, to] : map.objects) {
        for (const auto& c : from->components_) {
            if (c->kind_ == nullptr || !c->kind_->make) {
                log_.warning(describe(*c) + ": not copied: its kind is not described to the "
                                            "kinds registry");
                continue;
            }
            Component& fresh = attach(*to, c->kind_->make(), c->callbacks_);
            fresh.enabled_ = c->enabled_;
            map.components[c.get()] = &fresh;
            made.emplace_back(c.get(), &fresh);
        }
    }
    // A second pass, because a field may refer to any component of the copy and can be redirected
    // only once all of them are in the map.
    for (const auto& [from, to] : made) {
        for (const FieldDesc& f : from->kind_->fields) {
            if (f.copy) {
                f.copy(*from, *to, map);
            }
        }
    }
    copy.transform_.setPositionAndRotation(position, rotation);
    copy.activeSelf_ = active;
    // Create and enable callbacks run here, with fields and position in place, so they are over
    // when the caller gets the copy; onStart waits for the next runStarts. If the original's root
    // is switched off, none of them run yet.
    refreshActive(copy);
    return copy;
}

SceneObject& Runtime::instantiate(const TemplateAsset& tmpl, glm::vec3 position, glm::quat rotation,
                                  SceneObject* parent) {
    Scene& scene = parent != nullptr ? *parent->scene_ : *active_;
    SceneObject& root = tmpl.buildHeld(*this, scene, parent);
    // Placed before setActive, so callbacks run by the activation see the final position.
    root.transform_.setPositionAndRotation(position, rotation);
    setActive(root, tmpl.rootActive());
    return root;
}

// [SECTION] Scheduled calls

void Runtime::schedule(Component& c, std::string_view operation, float delay, float interval) {
    const OperationDesc* op = c.kind_ != nullptr ? c.kind_->operation(operation) : nullptr;
    if (op == nullptr) {
        log_.error(describe(c) + ": cannot schedule '" + std::string(operation) +
                   "': the kind has no such operation");
        return;
    }
    // runScheduledCalls passes no arguments, and invokeWith throws on a wrong count, so such an
    // operation is refused here rather than failing at each call.
    if (!op->args.empty()) {
        log_.error(describe(c) + ": cannot schedule '" + std::string(operation) +
                   "': it takes arguments");
        return;
    }
    // A negative interval is stored as -1.0 and means a single call; zero repeats. The entry keeps
    // a plain pointer to the operation, so the kind's description must not change while calls are
    // pending.
    scheduled_.push_back({c.ref(), op, clock_.time() + std::max(0.0f, delay),
                          interval < 0.0f ? -1.0 : static_cast<double>(interval),
                          clock_.frameCount()});
}

// An empty name cancels all of the component's calls. Entries are only marked, since an operation
// may cancel calls while runScheduledCalls is walking the list; a later pass erases them.
void Runtime::cancelScheduled(const Component& c, std::string_view operation) {
    for (ScheduledCall& s : scheduled_) {
        if (s.operation != nullptr && s.owner.get() == &c &&
            (operation.empty() || operation == s.operation->name)) {
            s.operation = nullptr;
        }
    }
}

bool Runtime::isScheduled(const Component& c, std::string_view operation) const {
    return std::any_of(scheduled_.begin(), scheduled_.end(), [&](const ScheduledCall& s) {
        return s.operation != nullptr && s.owner.get() == &c &&
               (operation.empty() || operation == s.operation->name);
    });
}

// [SECTION] Scenes

std::shared_ptr<SceneLoad> Runtime::loadScene(std::string_view name, LoadMode mode) {
    if (sceneLoader_ == nullptr) {
        return refuseLoad(std::string(name), "scene \"" + std::string(name) + "\"");
    }
    return sceneLoader_->load(name, mode);
}

std::shared_ptr<SceneLoad> Runtime::loadScene(int buildIndex, LoadMode mode) {
    if (sceneLoader_ == nullptr) {
        return refuseLoad("", "the scene at build position " + std::to_string(buildIndex));
    }
    return sceneLoader_->load(buildIndex, mode);
}

// Returns a load that is already cancelled, so callers get an object to query instead of null.
std::shared_ptr<SceneLoad> Runtime::refuseLoad(std::string name, const std::string& what) {
    log_.error("no scene loader is installed to load " + what + "; staying in \"" +
               active_->name() + "\"");
    auto refused = std::make_shared<SceneLoad>(std::move(name));
    refused->cancel();
    return refused;
}

void Runtime::destroyScene(Scene& scene) {
    unloadingScene_ = true;
    // A copy, because destroyNow takes each root out of the scene's own list.
    const std::vector<SceneObject*> roots(scene.roots().begin(), scene.roots().end());
    for (SceneObject* root : roots) {
        destroyNow(*root);
    }
    unloadingScene_ = false;
}

// The old scene's destroy callbacks run while it is still active_, so they can look up its
// objects. Objects in the persistent scene are not touched.
void Runtime::swapScenes(std::unique_ptr<Scene> incoming) {
    destroyScene(*active_);
    std::erase_if(pendingDestroy_,
                  [](const PendingDestroy& p) { return !p.object && !p.component; });
    active_ = std::move(incoming);
    // Systems hear of the swap before the scene counts as loaded, and so before the refresh below
    // runs any create or enable callback of its objects.
    for (RuntimeSystem* s : systems_) {
        s->sceneSwapped();
    }
    trace_.write("scene", {{"name", active_->name()}});
    active_->loaded_ = true;
    // Callbacks may create further roots, which would change the list during the loop;
    // createObject refreshes those itself.
    const std::vector<SceneObject*> roots(active_->roots().begin(), active_->roots().end());
    for (SceneObject* root : roots) {
        refreshActive(*root);
    }
}

} // namespace engine
