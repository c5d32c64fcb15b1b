#pragma once
// Routines: C++20 coroutines that the runtime resumes after a wait. A routine's body runs at once
// when it is started, up to its first wait. It belongs to the component it was started on and
// ends, without resuming, when that component's object is deactivated or destroyed.
//
//   Routine Fade::run() {
//       co_await seconds(2.0);     // scaled time: stands still while the time scale is 0
//       co_await realSeconds(1.0); // unscaled time
//       co_await nextFrame();
//       co_await other.blink();    // runs another routine to its end
//   }

#include "engine/scene/handle.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class RoutineScheduler;
class Clock;
class Log;

// Something a routine can wait for, such as a background scene load.
class WaitCondition {
public:
    virtual ~WaitCondition() = default;
    virtual bool ready() const = 0;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    // Awaiting a routine inside another runs it to its end, owned by the same component.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle parent);
        void await_resume() const {}
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    ChildAwaiter operator co_await() && { return {release()}; }
    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct TimeWait {
    double seconds;
    bool real;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct FrameWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct ConditionWait {
    std::shared_ptr<const WaitCondition> condition;
    bool await_ready() const { return condition == nullptr || condition->ready(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// A wait of scaled seconds (0 still waits for the next frame).
inline TimeWait seconds(double s) {
    return {s, false};
}
// A wait of unscaled seconds.
inline TimeWait realSeconds(double s) {
    return {s, true};
}
inline FrameWait nextFrame() {
    return {};
}
inline ConditionWait until(std::shared_ptr<const WaitCondition> condition) {
    return {std::move(condition)};
}

// Names a started routine, for stopping it; empty once the routine has ended.
struct RoutineHandle {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
};

// Keeps the running routines and resumes those whose wait is over, once a frame.
class RoutineScheduler {
public:
    RoutineScheduler(const Clock& clock, Log& log) : clock_(clock), log_(log) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // `owner` is the component the routine belongs to.
    RoutineHandle start(Routine routine, const HandleBase& owner);
    // Names a routine's owner in the line logged when the routine fails.
    void setOwnerDescriber(std::function<std::string(const HandleBase&)> describe) {
        describeOwner_ = std::move(describe);
    }
    void stop(RoutineHandle handle);
    // Ends every routine that belongs to the component in this handle's slot.
    void stopOwnedBy(const HandleBase& owner);
    bool running(RoutineHandle handle) const;
    int count() const { return live_; }

    // Resumes, in start order, every routine whose wait is over.
    void resumeDue();

    // Used by the awaiters.
    void waitTime(uint32_t slot, double seconds, bool real);
    void waitFrame(uint32_t slot);
    void waitCondition(uint32_t slot, std::shared_ptr<const WaitCondition> condition);
    // Returns false when the child finished at once and the parent goes on without waiting.
    bool startChild(uint32_t parentSlot, Routine::Handle child);
    void finished(uint32_t slot);

private:
    enum class Wait : uint8_t { None, Scaled, Real, Frame, Condition, Child };
    struct Entry {
        Routine::Handle handle;
        HandleBase owner;
        std::shared_ptr<const WaitCondition> condition;
        double wakeAt = 0.0;
        uint64_t frame = 0;
        uint32_t generation = 1;
        uint32_t parent = UINT32_MAX;
        uint32_t child = UINT32_MAX;
        Wait wait = Wait::None;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        bool done = false;
    };

    uint32_t allocate(Routine::Handle h, const HandleBase& owner);
    bool due(const Entry& e) const;
    void resume(uint32_t slot);
    void afterResume(uint32_t slot);
    void reportError(Entry& e);
    void destroy(uint32_t slot);

    const Clock& clock_;
    Log& log_;
    std::function<std::string(const HandleBase&)> describeOwner_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    struct Started {
        uint32_t slot;
        uint32_t generation;
    };
    // Routines in start order; entries of ended routines are dropped before the next pass.
    std::vector<Started> order_;
    bool orderDirty_ = false;
    int live_ = 0;
};

} // namespace engine
