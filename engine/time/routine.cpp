/*
 * Runs coroutines from a table of reusable slots, where each promise holds its scheduler and slot
 * so that an awaiter can record what its routine waits for. start and startChild take a slot and
 * run the body at once; resumeDue later goes on with it when due agrees. Each resume ends in
 * afterResume, which destroys a frame that finished or was told to stop and may continue the
 * parent. Slots are addressed by index and checked by generation, since entries_ can move and
 * slots are used again.
 */
#include "engine/time/routine.h"

#include "engine/core/log.h"
#include "engine/time/clock.h"

#include <cassert>

namespace engine {

namespace {
constexpr uint32_t kNone = UINT32_MAX;
// Absorbs rounding in summed frame times: ten steps of 0.1 add up to just under 1.0, and a wait
// until 1.0 still ends on that frame.
constexpr double kEpsilon = 1e-9;
} // namespace

void Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    // Returning nothing leaves the coroutine suspended at its end, so its promise stays readable
    // until the scheduler destroys it. finished only sets a flag, which afterResume acts on.
    if (h.promise().scheduler != nullptr) {
        h.promise().scheduler->finished(h.promise().slot);
    }
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    assert(parent.promise().scheduler != nullptr && "a routine must be started to await another");
    // False resumes the parent at once, without a return to the scheduler.
    return parent.promise().scheduler->startChild(parent.promise().slot, child);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    // A routine that was made but never started is dropped without running.
    if (handle_) {
        handle_.destroy();
    }
}

void TimeWait::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitTime(h.promise().slot, seconds, real);
}

void FrameWait::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitFrame(h.promise().slot);
}

void ConditionWait::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitCondition(h.promise().slot, condition);
}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_) {
        if (e.live && e.handle) {
            e.handle.destroy();
        }
    }
}

uint32_t RoutineScheduler::allocate(Routine::Handle h, const HandleBase& owner) {
    uint32_t slot = 0;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[slot];
    e.handle = h;
    e.owner = owner;
    e.live = true;
    e.done = false;
    e.stopRequested = false;
    e.running = false;
    e.wait = Wait::None;
    e.parent = kNone;
    e.child = kNone;
    h.promise().scheduler = this;
    h.promise().slot = slot;
    // The slot keeps the generation that its last destroy raised, so this record differs from
    // those of the slot's earlier users.
    order_.push_back({slot, e.generation});
    ++live_;
    return slot;
}

RoutineHandle RoutineScheduler::start(Routine routine, const HandleBase& owner) {
    Routine::Handle h = routine.release();
    if (!h) {
        return {};
    }
    const uint32_t slot = allocate(h, owner);
    // Taken before the body runs: a routine that ends at once raises its slot's generation, and
    // the caller then gets a handle that already tests as not running.
    const RoutineHandle handle{slot, entries_[slot].generation};
    resume(slot);
    return handle;
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    return handle.slot < entries_.size() && entries_[handle.slot].live &&
           entries_[handle.slot].generation == handle.generation;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!running(handle)) {
        return;
    }
    Entry& e = entries_[handle.slot];
    if (e.running) {
        // It is on the stack below us; it ends when it next suspends.
        e.stopRequested = true;
        return;
    }
    destroy(handle.slot);
}

void RoutineScheduler::stopOwnedBy(const HandleBase& owner) {
    for (uint32_t slot = 0; slot < entries_.size(); ++slot) {
        Entry& e = entries_[slot];
        if (e.live && !e.stopRequested && e.owner.sameSlot(owner)) {
            stop({slot, e.generation});
        }
    }
}

void RoutineScheduler::waitTime(uint32_t slot, double seconds, bool real) {
    Entry& e = entries_[slot];
    e.wait = real ? Wait::Real : Wait::Scaled;
    e.wakeAt = (real ? clock_.realTime() : clock_.time()) + seconds;
    // due refuses this frame number, so a wait of 0 seconds begun in frame 10 ends in frame 11 at
    // the earliest.
    e.frame = clock_.frameCount();
}

void RoutineScheduler::waitFrame(uint32_t slot) {
    Entry& e = entries_[slot];
    e.wait = Wait::Frame;
    e.frame = clock_.frameCount();
}

void RoutineScheduler::waitCondition(uint32_t slot,
                                     std::shared_ptr<const WaitCondition> condition) {
    Entry& e = entries_[slot];
    e.wait = Wait::Condition;
    e.condition = std::move(condition);
    e.frame = clock_.frameCount();
}

bool RoutineScheduler::startChild(uint32_t parentSlot, Routine::Handle child) {
    // A copy: allocating may move the entries.
    const HandleBase owner = entries_[parentSlot].owner;
    const uint32_t childSlot = allocate(child, owner);
    // Linked before the resume, because a child that ends at once looks for its parent in
    // afterResume.
    entries_[childSlot].parent = parentSlot;
    entries_[parentSlot].child = childSlot;
    entries_[parentSlot].wait = Wait::Child;
    resume(childSlot);
    // A child that ended at once cleared the parent's wait; the parent then goes straight on.
    return entries_[parentSlot].wait == Wait::Child;
}

void RoutineScheduler::finished(uint32_t slot) {
    entries_[slot].done = true;
}

bool RoutineScheduler::due(const Entry& e) const {
    if (!e.live || e.running || e.stopRequested || clock_.frameCount() <= e.frame) {
        return false;
    }
    switch (e.wait) {
    case Wait::Scaled:
        return clock_.time() + kEpsilon >= e.wakeAt;
    case Wait::Real:
        return clock_.realTime() + kEpsilon >= e.wakeAt;
    case Wait::Frame:
        return true;
    case Wait::Condition:
        return e.condition == nullptr || e.condition->ready();
    case Wait::None:
    case Wait::Child:
        return false;
    }
    return false;
}

void RoutineScheduler::resumeDue() {
    if (orderDirty_) {
        // Records are dropped only here, before the loop, so that indexes do not shift under it.
        // If slot 3 ended and was used again, {3, 1} goes and {3, 2} stays at its later place.
        std::erase_if(order_, [this](const Started& s) {
            return entries_[s.slot].generation != s.generation;
        });
        orderDirty_ = false;
    }
    // Routines started while this runs are appended; they have just waited, so they are not due.
    for (size_t i = 0; i < order_.size(); ++i) {
        // A copy, since the resumed body may start routines and make order_ reallocate.
        const Started s = order_[i];
        if (entries_[s.slot].generation == s.generation && due(entries_[s.slot])) {
            resume(s.slot);
        }
    }
}

void RoutineScheduler::resume(uint32_t slot) {
    Entry& e = entries_[slot];
    // While this is set, stop only leaves a request, as the frame must not be destroyed under its
    // own running code. The wait is cleared before h.resume() because the body writes its next one
    // during that call.
    e.running = true;
    e.wait = Wait::None;
    e.condition.reset();
    Routine::Handle h = e.handle;
    h.resume();
    afterResume(slot);
}

void RoutineScheduler::afterResume(uint32_t slot) {
    // Resuming may have started routines and moved the entries; look this one up again.
    Entry& e = entries_[slot];
    e.running = false;
    if (!e.done) {
        if (e.stopRequested) {
            destroy(slot);
        }
        return;
    }
    // A failure ends here: it is logged and not rethrown into the parent, which can go on as after
    // a normal end.
    if (e.handle.promise().error) {
        reportError(e);
    }
    const uint32_t parent = e.parent;
    const bool stopped = e.stopRequested;
    if (parent != kNone) {
        // Unlink first, so that destroying the child does not count as stopping it early.
        entries_[parent].child = kNone;
        e.parent = kNone;
    }
    destroy(slot);
    if (parent == kNone || stopped) {
        return;
    }
    Entry& p = entries_[parent];
    if (!p.live || p.stopRequested) {
        return;
    }
    // A running parent is still inside startChild, which reads the cleared wait and goes on
    // without suspending; one that suspended earlier has to be resumed from here.
    if (p.running) {
        p.wait = Wait::None;
    } else {
        resume(parent);
    }
}

void RoutineScheduler::reportError(Entry& e) {
    std::string what = "unknown error";
    try {
        std::rethrow_exception(e.handle.promise().error);
    } catch (const std::exception& ex) {
        what = ex.what();
    } catch (...) {
    }
    const std::string owner = describeOwner_ ? describeOwner_(e.owner) : std::string("routine");
    log_.error(owner + ": routine stopped: " + what);
}

void RoutineScheduler::destroy(uint32_t slot) {
    Entry& e = entries_[slot];
    if (!e.live) {
        return;
    }
    const uint32_t child = e.child;
    const uint32_t parent = e.parent;
    // Cleared before the frame goes, so a destructor of one of its locals that stops this same
    // routine finds it not running.
    e.live = false;
    if (e.handle) {
        e.handle.destroy();
    }
    e.handle = {};
    e.owner = HandleBase();
    e.condition.reset();
    ++e.generation;
    free_.push_back(slot);
    orderDirty_ = true;
    --live_;
    if (child != kNone && entries_[child].live && entries_[child].parent == slot) {
        // Cut first, so that the nested destroy does not come back to this slot as a parent.
        entries_[child].parent = kNone;
        if (entries_[child].running) {
            entries_[child].stopRequested = true;
        } else {
            destroy(child);
        }
    }
    if (parent != kNone && entries_[parent].live && entries_[parent].child == slot) {
        // The awaited routine was stopped on its own: the parent goes on at the next frame.
        Entry& p = entries_[parent];
        p.child = kNone;
        if (p.wait == Wait::Child) {
            p.wait = Wait::Frame;
            p.frame = clock_.frameCount();
        }
    }
}

} // namespace engine
