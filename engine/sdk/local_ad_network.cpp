/*
 * Simulates an ad SDK with timers and random draws. Requests for ads change the state of a unit
 * and post work to deliveries_; processInput runs what has come due, and that work notifies the
 * game and may post the next step. Views go round a loop of load, then refresh or retry, while
 * full-screen ads are loaded on request, used up by show and ended by endShow. Queued work holds
 * references into units_, so units must not be removed or moved while it waits. A view created
 * before initialisation completes gets its first load from finishInitialise.
 */
#include "engine/sdk/local_ad_network.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <stdexcept>

namespace engine {

namespace {

nlohmann::ordered_json colorJson(Colour c) {
    return nlohmann::ordered_json::array({c.r, c.g, c.b, c.a});
}

// Callers run this before they trace or touch a unit, so a misuse throws and leaves neither a
// trace line nor a new unit behind.
void requireFullScreen(AdFormat format, const char* call) {
    if (!isFullScreen(format)) {
        throw std::invalid_argument(std::string("ad network: ") + call + " takes a full-screen " +
                                    "format (interstitial, rewarded, app-open), not " +
                                    std::string(adFormatName(format)) +
                                    "; banners and the medium rectangle fill themselves");
    }
}

} // namespace

ScreenRect adViewArea(AdFormat format, AdPosition position, const ScreenRect& screen,
                      const ScreenRect& safeArea) {
    // The shorter edge sets the scale, so turning the device keeps the size. On 1080 x 1920 the
    // scale is 3 and a banner is 960 x 150; below 360 pixels it stays at 1.
    const float points = std::max(1.0f, std::min(screen.width, screen.height) / 360.0f);
    const glm::vec2 size =
        format == AdFormat::Banner ? glm::vec2(320, 50) * points : glm::vec2(300, 250) * points;
    // The enum value indexes both tables, so their order must follow AdPosition. Row 1 is the top
    // because y grows upwards: with the whole 1080 x 1920 screen as safe area, a TopCenter banner
    // lies at x = (1080 - 960) * 0.5 = 60, y = 1920 - 150 = 1770.
    const auto index = static_cast<size_t>(position);
    // TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, ...
    static constexpr float kColumn[] = {0, 0.5f, 1, 0.5f, 0, 1, 0, 0.5f, 1};
    static constexpr float kRow[] = {1, 1, 1, 0.5f, 0.5f, 0.5f, 0, 0, 0};
    return {safeArea.x + (safeArea.width - size.x) * kColumn[index],
            safeArea.y + (safeArea.height - size.y) * kRow[index], size.x, size.y};
}

LocalAdNetwork::LocalAdNetwork(Runtime& runtime, AdNetworkSettings settings,
                               std::function<bool()> reachable)
    : AdNetwork(runtime), settings_(std::move(settings)), reachable_(std::move(reachable)) {}

double LocalAdNetwork::now() const {
    return runtime().clock().realTime();
}

void LocalAdNetwork::processInput() {
    deliveries_.runDue(now());
}

// [SECTION] Units, draws and notices

AdUnitState& LocalAdNetwork::unit(AdFormat format, std::string_view adUnitId) {
    // Format and id together are the key, so one id used under two formats gives two units. An
    // unknown pair is added with default state, and references handed out earlier stay valid
    // because a deque does not move its elements when it grows at the end.
    for (AdUnitState& u : units_) {
        if (u.format == format && u.adUnitId == adUnitId) {
            return u;
        }
    }
    AdUnitState& u = units_.emplace_back();
    u.format = format;
    u.adUnitId = std::string(adUnitId);
    return u;
}

// Unlike unit(), this adds nothing: a pair that was not used before gives null.
const AdUnitState* LocalAdNetwork::find(AdFormat format, std::string_view adUnitId) const {
    for (const AdUnitState& u : units_) {
        if (u.format == format && u.adUnitId == adUnitId) {
            return &u;
        }
    }
    return nullptr;
}

void LocalAdNetwork::traceUnitCall(std::string_view call, AdFormat format,
                                   std::string_view adUnitId, const nlohmann::ordered_json& extra) {
    nlohmann::ordered_json fields = {{"format", adFormatName(format)}, {"ad_unit", adUnitId}};
    fields.update(extra);
    traceCall(call, fields);
}

// Each call takes one number from the runtime's generator, so adding, dropping or reordering calls
// changes the later outcomes of a run with the same seed.
bool LocalAdNetwork::chance(double rate) {
    return runtime().random().range(0.0, 1.0) < rate;
}

AdInfo LocalAdNetwork::infoOf(const AdUnitState& u, std::string_view placement) const {
    AdInfo info;
    info.adUnitId = u.adUnitId;
    info.format = std::string(adFormatLabel(u.format));
    info.networkName = u.network;
    info.placement = std::string(placement);
    info.revenuePrecision = settings_.revenuePrecision;
    info.countryCode = settings_.countryCode;
    return info;
}

// Queues a notice that is due at once but goes out in a later runDue, so the game is not called
// back from inside its own request. The notice carries copies, so later changes to the unit do not
// alter it.
void LocalAdNetwork::post(AdEvent event, AdUnitState& u, AdInfo info, AdError error) {
    AdNotice notice;
    notice.event = event;
    notice.format = u.format;
    notice.adUnitId = u.adUnitId;
    notice.info = std::move(info);
    notice.error = std::move(error);
    deliveries_.post(now(), [this, notice = std::move(notice)] { notify(notice); });
}

// [SECTION] Set-up

void LocalAdNetwork::setSdkKey(std::string_view key) {
    traceCall("set_sdk_key", {{"key", key}});
    sdkKey_ = std::string(key);
}

void LocalAdNetwork::setUserId(std::string_view userId) {
    traceCall("set_user_id", {{"user_id", userId}});
    userId_ = std::string(userId);
}

void LocalAdNetwork::initialise() {
    traceCall("initialise");
    // A second request while one is under way is answered by the same completion.
    if (initialising_) {
        return;
    }
    initialising_ = true;
    deliveries_.post(now() + settings_.initSeconds, [this] { finishInitialise(); });
}

void LocalAdNetwork::finishInitialise() {
    // Reachability is asked when the wait ends, not when initialise() was called. With initSeconds
    // = 2 and a request at 10, the checks fall due at about 12, 14 and so on until one succeeds.
    if (!reachable_()) {
        deliveries_.post(now() + settings_.initSeconds, [this] { finishInitialise(); });
        return;
    }
    initialising_ = false;
    // Set before the notice and the loop, since drawLoad fails every load while this is false. A
    // view that a handler creates during the notice starts its own load, and `started` makes the
    // loop pass over it.
    initialised_ = true;
    notifyInitialised();
    for (AdUnitState& u : units_) {
        if (u.created && !u.started) {
            startLoad(u);
        }
    }
}

// [SECTION] Views: banners and the medium rectangle

void LocalAdNetwork::createView(AdFormat format, std::string_view adUnitId, AdPosition position) {
    traceUnitCall(format == AdFormat::Banner ? "create_banner" : "create_mrec", format, adUnitId,
                  {{"position", adPositionName(position)}});
    AdUnitState& u = unit(format, adUnitId);
    u.created = true;
    u.position = position;
    // Creating the same view again only moves it. The `started` test keeps one chain of loads per
    // view; a second startLoad here would run another chain of timers beside the first.
    if (initialised_ && !u.started) {
        startLoad(u);
    }
}

void LocalAdNetwork::setViewVisible(AdFormat format, std::string_view adUnitId, bool visible) {
    const bool banner = format == AdFormat::Banner;
    traceUnitCall(visible ? (banner ? "show_banner" : "show_mrec")
                          : (banner ? "hide_banner" : "hide_mrec"),
                  format, adUnitId);
    AdUnitState& u = unit(format, adUnitId);
    // Showing a view before it is created is traced but has no effect, and repeating the current
    // visibility neither pays nor loads again.
    if (!u.created || u.visible == visible) {
        return;
    }
    u.visible = visible;
    if (!visible) {
        return;
    }
    // An ad that loaded while the view was hidden is paid for now. If its refresh also came due
    // meanwhile, the block below starts a new load, and the old ad stays on display until that
    // load brings another.
    if (u.hasAd && !u.impressed) {
        impression(u, {});
    }
    if (u.refreshDue) {
        u.refreshDue = false;
        startLoad(u);
    }
}

void LocalAdNetwork::createBanner(std::string_view adUnitId, AdPosition position) {
    createView(AdFormat::Banner, adUnitId, position);
}

void LocalAdNetwork::setBannerBackgroundColor(std::string_view adUnitId, Colour color) {
    traceUnitCall("set_banner_color", AdFormat::Banner, adUnitId, {{"color", colorJson(color)}});
    // The colour may be set before createBanner: unit() adds the entry, and createView leaves its
    // colour alone.
    unit(AdFormat::Banner, adUnitId).color = color;
}

void LocalAdNetwork::showBanner(std::string_view adUnitId) {
    setViewVisible(AdFormat::Banner, adUnitId, true);
}

void LocalAdNetwork::hideBanner(std::string_view adUnitId) {
    setViewVisible(AdFormat::Banner, adUnitId, false);
}

void LocalAdNetwork::createMediumRectangle(std::string_view adUnitId, AdPosition position) {
    createView(AdFormat::MediumRectangle, adUnitId, position);
}

void LocalAdNetwork::showMediumRectangle(std::string_view adUnitId) {
    setViewVisible(AdFormat::MediumRectangle, adUnitId, true);
}

void LocalAdNetwork::hideMediumRectangle(std::string_view adUnitId) {
    setViewVisible(AdFormat::MediumRectangle, adUnitId, false);
}

// Keeps the view's loop going: a filled load posts a refresh and a failed one a retry, which runs
// even while the view is hidden. A filled but hidden view is paid for later, by setViewVisible.
void LocalAdNetwork::afterViewLoad(AdUnitState& u, bool filled) {
    if (filled) {
        if (u.visible) {
            impression(u, {});
        }
        deliveries_.post(now() + settings_.bannerRefreshSeconds, [this, &u] { refreshView(u); });
    } else {
        deliveries_.post(now() + settings_.bannerRetrySeconds, [this, &u] { startLoad(u); });
    }
}

void LocalAdNetwork::refreshView(AdUnitState& u) {
    // A hidden view is not refreshed: nobody would see the new ad.
    if (u.visible) {
        startLoad(u);
    } else {
        // No timer is left running at this point; the flag stands in for it until setViewVisible
        // starts the load.
        u.refreshDue = true;
    }
}

// [SECTION] Loads

LocalAdNetwork::LoadOutcome LocalAdNetwork::drawLoad() {
    // The first failing test names the error, so an uninitialised SDK without a network reports
    // kNotInitialised. The first two failures return before anything is drawn from the generator.
    if (!initialised_) {
        return {false, {}, {ad_error::kNotInitialised, "the SDK is not initialised"}};
    }
    if (!reachable_()) {
        return {false, {}, {ad_error::kNoNetwork, "no network"}};
    }
    if (!chance(settings_.fillRate)) {
        return {false, {}, {ad_error::kNoFill, "no fill"}};
    }
    // The pick indexes the list directly, so networks needs at least one entry whenever a load can
    // fill.
    const int pick = runtime().random().range(0, static_cast<int>(settings_.networks.size()));
    return {true, settings_.networks[static_cast<size_t>(pick)], {}};
}

void LocalAdNetwork::startLoad(AdUnitState& u) {
    u.started = true;
    u.loading = true;
    // drawLoad() runs here, while the capture is built, and only its result waits out the latency.
    // A change of settings or network during the wait therefore does not affect this load.
    deliveries_.post(now() + settings_.loadLatency,
                     [this, &u, outcome = drawLoad()] { finishLoad(u, outcome); });
}

void LocalAdNetwork::finishLoad(AdUnitState& u, const LoadOutcome& outcome) {
    // The state is brought up to date before notify, so that a handler can call show() on Loaded
    // or load() on LoadFailed and not be turned away by stale flags.
    u.loading = false;
    if (outcome.filled) {
        u.hasAd = true;
        u.impressed = false;
        u.network = outcome.network;
        notify({AdEvent::Loaded, u.format, u.adUnitId, infoOf(u), {}, {}});
    } else {
        notify({AdEvent::LoadFailed, u.format, u.adUnitId, infoOf(u), outcome.error, {}});
    }
    if (!isFullScreen(u.format)) {
        afterViewLoad(u, outcome.filled);
    }
}

void LocalAdNetwork::load(AdFormat format, std::string_view adUnitId) {
    requireFullScreen(format, "load");
    traceUnitCall("load", format, adUnitId);
    AdUnitState& u = unit(format, adUnitId);
    // The SDK keeps the ad it has, or the load under way; a second request changes nothing.
    if (u.loading || u.hasAd) {
        return;
    }
    startLoad(u);
}

bool LocalAdNetwork::isReady(AdFormat format, std::string_view adUnitId) {
    requireFullScreen(format, "isReady");
    // Uses find, so that asking about an unknown unit does not create it.
    const AdUnitState* u = find(format, adUnitId);
    const bool ready = u != nullptr && u->hasAd;
    traceUnitCall("is_ready", format, adUnitId, {{"ready", ready}});
    return ready;
}

// [SECTION] Showing full-screen ads

void LocalAdNetwork::impression(AdUnitState& u, std::string_view placement) {
    u.impressed = true;
    const double average = settings_.revenue.at(static_cast<size_t>(u.format));
    AdInfo info = infoOf(u, placement);
    info.revenue = average * runtime().random().range(0.5, 1.5);
    post(AdEvent::RevenuePaid, u, std::move(info));
}

void LocalAdNetwork::failDisplay(AdUnitState& u, int code, std::string message,
                                 std::string_view placement) {
    post(AdEvent::DisplayFailed, u, infoOf(u, placement), {code, std::move(message)});
}

void LocalAdNetwork::show(AdFormat format, std::string_view adUnitId, std::string_view placement,
                          std::string_view customData) {
    requireFullScreen(format, "show");
    traceUnitCall("show", format, adUnitId,
                  {{"placement", placement}, {"custom_data", customData}});
    AdUnitState& u = unit(format, adUnitId);
    if (!u.hasAd) {
        failDisplay(u, ad_error::kNotReady, "no ad is ready for this ad unit", placement);
        return;
    }
    // This refusal comes before hasAd is cleared, so the ad is kept and can be shown once the
    // other one has closed.
    if (showing_ != nullptr) {
        failDisplay(u, ad_error::kAnotherAdShowing, "another full-screen ad is showing", placement);
        return;
    }
    // A shown ad is used up, whether it displays or not.
    u.hasAd = false;
    if (chance(settings_.displayFailureRate)) {
        failDisplay(u, ad_error::kDisplayFailed, "the ad failed to display", placement);
        return;
    }
    showing_ = &u;
    // Copied, because the caller's view may be gone by the time endShow or click needs the
    // placement.
    showingPlacement_ = std::string(placement);
    // Ties the closing timer to this showing. If ad 5 is closed early and ad 6 is up when the
    // timer of 5 fires, endShow sees 5 != 6 and leaves ad 6 alone.
    const uint64_t serial = ++showSerial_;
    post(AdEvent::Displayed, u, infoOf(u, placement));
    impression(u, placement);
    deliveries_.post(now() + settings_.displaySeconds, [this, serial] { endShow(serial, true); });
}

void LocalAdNetwork::endShow(uint64_t serial, bool completed) {
    // The end of an ad the player already closed.
    if (showing_ == nullptr || serial != showSerial_) {
        return;
    }
    AdUnitState& u = *showing_;
    // Cleared before the notices, so that a handler can show the next ad straight away. The info
    // is built before them too, because such a show() overwrites showingPlacement_.
    showing_ = nullptr;
    const AdInfo info = infoOf(u, showingPlacement_);
    // The reward goes out before Hidden, and only when the display time ran out.
    if (completed && u.format == AdFormat::Rewarded) {
        AdNotice reward{AdEvent::RewardReceived, u.format, u.adUnitId, info, {}, {}};
        reward.reward = {settings_.rewardLabel, settings_.rewardAmount};
        notify(reward);
    }
    notify({AdEvent::Hidden, u.format, u.adUnitId, info, {}, {}});
}

bool LocalAdNetwork::closeFullScreenAd() {
    if (showing_ == nullptr) {
        return false;
    }
    const uint64_t serial = showSerial_;
    // The ad stays up until this runs. A second close in the meantime also returns true, but its
    // endShow finds nothing to end. If the display time ran out first, its earlier due time puts
    // it ahead and the reward is still given.
    deliveries_.post(now(), [this, serial] { endShow(serial, false); });
    return true;
}

bool LocalAdNetwork::click(std::string_view adUnitId) {
    if (showing_ != nullptr && showing_->adUnitId == adUnitId) {
        post(AdEvent::Clicked, *showing_, infoOf(*showing_, showingPlacement_));
        return true;
    }
    for (AdUnitState& u : units_) {
        if (!isFullScreen(u.format) && u.adUnitId == adUnitId && u.visible && u.hasAd) {
            // The three notices are posted in this order and arrive in it; a click on a
            // full-screen ad gives Clicked alone and does not close it.
            for (const AdEvent e : {AdEvent::Clicked, AdEvent::Expanded, AdEvent::Collapsed}) {
                post(e, u, infoOf(u));
            }
            return true;
        }
    }
    return false;
}

} // namespace engine
