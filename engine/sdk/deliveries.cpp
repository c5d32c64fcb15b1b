#include "engine/sdk/deliveries.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {
// Times are sums of frame steps, so a wait of exactly n frames lands a rounding error short.
constexpr double kEpsilon = 1e-9;
} // namespace

void Deliveries::post(double due, std::function<void()> work) {
    Item item{due, std::move(work)};
    // After every item due at the same time: equal times keep the order posted.
    const auto at = std::upper_bound(pending_.begin(), pending_.end(), item,
                                     [](const Item& a, const Item& b) { return a.due < b.due; });
    pending_.insert(at, std::move(item));
}

void Deliveries::runDue(double now) {
    if (pending_.empty() || pending_.front().due > now + kEpsilon) {
        return;
    }
    const auto end = std::find_if(pending_.begin(), pending_.end(),
                                  [now](const Item& i) { return i.due > now + kEpsilon; });
    running_.clear();
    std::move(pending_.begin(), end, std::back_inserter(running_));
    pending_.erase(pending_.begin(), end);
    // The work may post, but only ever into pending_.
    for (Item& item : running_) {
        item.work();
    }
    running_.clear();
}

} // namespace engine
