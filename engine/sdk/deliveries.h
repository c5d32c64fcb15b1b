#pragma once
// What an SDK has finished, waiting for its moment on the main thread. Each piece of work runs
// once its due time (unscaled seconds, so that an ad shown in a paused game still closes) has
// come: in due order, and in the order posted at equal times. The local SDKs run theirs in their
// processInput, so the game hears of them at one fixed point of the frame, after the input and
// UI events and before the frame updates.

#include <functional>
#include <vector>

namespace engine {

class Deliveries {
public:
    void post(double due, std::function<void()> work);
    // Runs what is due at `now`. Work posted meanwhile waits for the next call, even when it is
    // due already: a handler never hears of something inside the delivery that caused it.
    void runDue(double now);
    bool empty() const { return pending_.empty(); }

private:
    struct Item {
        double due;
        std::function<void()> work;
    };
    std::vector<Item> pending_;
    std::vector<Item> running_;
};

} // namespace engine
