#pragma once
// An ad network that runs on the machine and behaves, from the game's side, like a mediation SDK:
// initialisation completes after a short delay; a load brings an ad or fails (no fill, no network,
// not initialised) after a latency; banners and the medium rectangle fill themselves, refresh
// while shown and retry after a failure; a shown full-screen ad stays up for a display time and
// then closes by itself. Every outcome is drawn, at the call, from the runtime's generator, seeded
// from the run's seed, so a run repeats exactly; every wait is unscaled time, so a paused game
// still gets its ads. Notifications are delivered in processInput (see Deliveries).
//
// Without a network (the reachability function says so), initialisation does not complete (it
// tries again every initSeconds, and completes once the network is back) and every load fails
// with ad_error::kNoNetwork after the latency.

#include "engine/sdk/ad_network.h"
#include "engine/sdk/ad_settings.h"
#include "engine/sdk/deliveries.h"
#include "engine/ui/screen_rect.h"

#include <deque>
#include <functional>
#include <random>
#include <string>

namespace engine {

// One ad unit as the local network keeps it.
struct AdUnitState {
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    // Views: created by the game, where, in what colour, and whether shown.
    bool created = false;
    AdPosition position = AdPosition::TopLeft;
    Colour color = {0.0f, 0.0f, 0.0f, 1.0f};
    bool visible = false;
    // A load is under way.
    bool loading = false;
    // An ad is loaded: for a full-screen unit, ready to show; for a view, on display when shown.
    bool hasAd = false;
    // The network of the loaded ad.
    std::string network;
    // Views: the loaded ad has been seen and paid for.
    bool impressed = false;
    // Views: the refresh came while hidden; a fresh ad is loaded when next shown.
    bool refreshDue = false;
    bool started = false;
};

// Where a banner or the medium rectangle lies at `position` on a screen of `screen` pixels: sized
// in points of a 360-point-wide phone held upright (a banner 320 x 50 of them, the medium
// rectangle 300 x 250) and placed at its anchor inside `safeArea`.
ScreenRect adViewArea(AdFormat format, AdPosition position, const ScreenRect& screen,
                      const ScreenRect& safeArea);

class LocalAdNetwork : public AdNetwork {
public:
    using AdNetwork::show;

    LocalAdNetwork(Runtime& runtime, AdNetworkSettings settings, std::function<bool()> reachable);

    void setSdkKey(std::string_view key) override;
    void setUserId(std::string_view userId) override;
    void initialise() override;
    bool initialised() const override { return initialised_; }

    void createBanner(std::string_view adUnitId, AdPosition position) override;
    void setBannerBackgroundColor(std::string_view adUnitId, Colour color) override;
    void showBanner(std::string_view adUnitId) override;
    void hideBanner(std::string_view adUnitId) override;
    void createMediumRectangle(std::string_view adUnitId, AdPosition position) override;
    void showMediumRectangle(std::string_view adUnitId) override;
    void hideMediumRectangle(std::string_view adUnitId) override;

    void load(AdFormat format, std::string_view adUnitId) override;
    bool isReady(AdFormat format, std::string_view adUnitId) override;
    void show(AdFormat format, std::string_view adUnitId, std::string_view placement,
              std::string_view customData) override;
    bool fullScreenAdShowing() const override { return showing_ != nullptr; }

    const AdIdTable& defaultIds() const override { return settings_.ids; }

    void processInput() override;

    // [SECTION] The local network's own controls and state, for tests and tools
    // Changes hold for the calls made after them.
    AdNetworkSettings& settings() { return settings_; }
    const std::string& sdkKey() const { return sdkKey_; }
    const std::string& userId() const { return userId_; }
    const AdUnitState* find(AdFormat format, std::string_view adUnitId) const;
    // Every unit the game has used, in the order first used.
    const std::deque<AdUnitState>& units() const { return units_; }
    // The full-screen ad that is up; null when none is.
    const AdUnitState* showingAd() const { return showing_; }
    // The player clicks the ad shown under `adUnitId`: the full-screen ad that is up (Clicked), or
    // a shown view with an ad (Clicked, Expanded, Collapsed). False when nothing of it shows.
    bool click(std::string_view adUnitId);
    // The player closes the full-screen ad before its time: Hidden, with no reward. False when
    // none is up.
    bool closeFullScreenAd();

private:
    struct LoadOutcome {
        bool filled = false;
        std::string network;
        AdError error;
    };

    double now() const;
    AdUnitState& unit(AdFormat format, std::string_view adUnitId);
    void traceUnitCall(std::string_view call, AdFormat format, std::string_view adUnitId,
                       const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());
    bool chance(double rate);
    AdInfo infoOf(const AdUnitState& u, std::string_view placement = {}) const;
    void post(AdEvent event, AdUnitState& u, AdInfo info = {}, AdError error = {});

    void finishInitialise();
    void createView(AdFormat format, std::string_view adUnitId, AdPosition position);
    void setViewVisible(AdFormat format, std::string_view adUnitId, bool visible);
    void startLoad(AdUnitState& u);
    LoadOutcome drawLoad();
    void finishLoad(AdUnitState& u, const LoadOutcome& outcome);
    void afterViewLoad(AdUnitState& u, bool filled);
    void refreshView(AdUnitState& u);
    void impression(AdUnitState& u, std::string_view placement);
    void failDisplay(AdUnitState& u, int code, std::string message, std::string_view placement);
    void endShow(uint64_t serial, bool completed);

    AdNetworkSettings settings_;
    std::function<bool()> reachable_;
    Deliveries deliveries_;
    // A deque, so that work waiting in deliveries_ can hold a unit by reference.
    std::deque<AdUnitState> units_;
    std::string sdkKey_;
    std::string userId_;
    bool initialised_ = false;
    bool initialising_ = false;
    AdUnitState* showing_ = nullptr;
    std::string showingPlacement_;
    uint64_t showSerial_ = 0;
};

} // namespace engine
