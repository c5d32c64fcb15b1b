#pragma once
// How the SDKs call back into the game: a Callback is a function, optionally owned by a component;
// a ListenerList keeps the listeners of an SDK's notifications, each under a key (an ad format and
// a notification, a push notification) and a token that unregisters exactly it.
//
// An owned callback is dropped once its owner is destroyed, so a component that forgets to
// unregister is never called after it is gone, and a failure inside it is logged naming the
// component, as any other callback of the runtime is. An unowned callback's failure is logged with
// what the SDK was delivering.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Runtime;

// A function callable with Args, other than a `Self`.
template <class F, class Self, class... Args>
concept FunctionFor =
    !std::same_as<std::remove_cvref_t<F>, Self> && std::is_invocable_v<F&, Args...>;

template <class... Args> class Callback {
public:
    Callback() = default;
    // Implicit, so that a lambda is a callback; the concept keeps copies and moves away from it.
    template <FunctionFor<Callback, Args...> F>
    Callback(F&& fn) : fn_(std::forward<F>(fn)) {} // NOLINT(bugprone-forwarding-reference-overload)
    template <FunctionFor<Callback, Args...> F>
    Callback(const Component& owner, F&& fn)
        : fn_(std::forward<F>(fn)), owner_(owner.ref()), owned_(true) {}

    explicit operator bool() const { return static_cast<bool>(fn_); }
    // An owned callback whose owner has been destroyed.
    bool orphaned() const { return owned_ && !owner_.alive(); }

    // Calls the function inside the runtime's error boundary; does nothing when it is empty or
    // orphaned. `what` names the delivery in the line logged on failure.
    template <class... Call>
    void operator()(Runtime& runtime, std::string_view what, Call&&... args) const;

private:
    std::function<void(Args...)> fn_;
    Ref<Component> owner_;
    bool owned_ = false;
};

// Names one registration; a default token names none.
struct ListenerToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const ListenerToken&, const ListenerToken&) = default;
};

// Logs a failure of an unowned callback as one error line: "WHAT: reason".
void logCallbackFailure(Runtime& runtime, std::string_view what, const char* reason);
// The runtime's error boundary for an owned callback.
void guardOwned(Runtime& runtime, Component& owner, std::string_view what,
                const std::function<void()>& call);

template <class... Args>
template <class... Call>
void Callback<Args...>::operator()(Runtime& runtime, std::string_view what, Call&&... args) const {
    if (!fn_ || orphaned()) {
        return;
    }
    if (owned_) {
        guardOwned(runtime, *owner_, what, [&] { fn_(std::forward<Call>(args)...); });
        return;
    }
    try {
        fn_(std::forward<Call>(args)...);
    } catch (const std::exception& e) {
        logCallbackFailure(runtime, what, e.what());
    }
}

template <class Key, class... Args> class ListenerList {
public:
    using Listener = Callback<Args...>;

    // `id` comes from the model, so that one model's tokens never collide across its lists.
    ListenerToken add(uint64_t id, Key key, Listener listener) {
        entries_.push_back(std::make_shared<Entry>(Entry{id, key, std::move(listener), true}));
        return {id};
    }

    // False for a token this list does not hold (already removed, or another list's).
    bool remove(ListenerToken token) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == token.id && (*it)->alive) {
                (*it)->alive = false;
                if (depth_ == 0) {
                    entries_.erase(it);
                }
                return true;
            }
        }
        return false;
    }

    // Calls, in registration order, the listeners of `key` registered before this call. A
    // listener may register and unregister others meanwhile.
    void notify(Runtime& runtime, const Key& key, std::string_view what, Args... args) {
        ++depth_;
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            // Held by a copy: a listener may add entries, which can move the vector's storage.
            const std::shared_ptr<Entry> entry = entries_[i];
            if (!entry->alive || !(entry->key == key)) {
                continue;
            }
            if (entry->listener.orphaned()) {
                entry->alive = false;
                continue;
            }
            entry->listener(runtime, what, args...);
        }
        if (--depth_ == 0) {
            std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
        }
    }

    // Listeners of `key` that would still be called.
    size_t count(const Key& key) const {
        size_t n = 0;
        for (const auto& e : entries_) {
            n += e->alive && e->key == key && !e->listener.orphaned() ? 1 : 0;
        }
        return n;
    }

private:
    struct Entry {
        uint64_t id;
        Key key;
        Listener listener;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    int depth_ = 0;
};

} // namespace engine
