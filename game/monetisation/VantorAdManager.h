#pragma once
// The ad network wrapper: the only code that talks to the ad-mediation SDK. It sets the SDK up,
// creates and requests the six placements (main-menu banner, gameplay banner, medium rectangle,
// interstitial, rewarded, app-open), shows and hides them for the facade, reloads interstitial
// and rewarded ads with a growing delay after a failed load (2^min(n, 6) s of game time), decides
// a rewarded ad's result, and reports every paid impression as an "ad_impression" event.
//
// Its handlers are attached once, however often the set-up runs, so each notification is handled
// once and each paid impression makes one event.
//
// Nothing reaches the SDK before the player's consent is stored: the set-up does not start
// without it, and until the set-up has started every request (show, hide, load, a placement's
// set-up) is dropped, with one line per kind of request.

#include "engine/core/types.h"
#include "engine/scene/component.h"
#include "engine/sdk/ad_network.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/ConsentGate.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace game {

class Analytics;
class Ids;

class VantorAdManager : public engine::Component {
public:
    // The load-retry delay, in seconds, after the `attempt`-th consecutive failure.
    static double retryDelay(int attempt);

    // [SECTION] Fields
    engine::Colour BannerColor{0.0F, 0.0F, 0.0F, 1.0F};
    engine::Ref<game::Ids> Ids;
    engine::Ref<game::AdManager> AdManager;
    engine::Ref<game::Analytics> Analytics;
    bool Skip = true;
    int32_t Intertial_retryAttempt = 0;
    RewardAction Actionreward;
    int32_t Rewarded_retryAttempt = 0;

    void onStart() override;

    // [SECTION] Set-up
    // Both do nothing, saying so once, while no consent is stored.
    void Onstart();
    engine::Routine wait();
    // Whether a set-up has started with the player's consent; requests pass from then on.
    bool setUpStarted() const { return setUpStarted_; }

    // [SECTION] Requests from the facade
    void Show_MainMenu_BannerAd();
    void Hide_MainMenu_BannerAd();
    void Show_GamePlay_BannerAd();
    void Hide_GamePlay_BannerAd();
    void ShowIntertitialAd();
    void ShowRewardedAd(RewardAction action);
    void ShowMRECAd();
    void HideMRECAd();
    void ShowAppOpenAd();
    void LoadInterstitial();
    void LoadRewardedAd();

    // [SECTION] Per-placement set-up
    void InitializeInterstitialAds();
    void Initialize_MainMenu_BannerAds();
    void Initialize_GamePlay_BannerAds();
    void InitializeRewardedAds();
    void InitializeMRecAds();
    void InitializeAppOpenAds();

    static void describe(engine::KindRegistry& registry);

private:
    using Notice = engine::AdNotice;
    using Event = engine::AdEvent;
    using Format = engine::AdFormat;

    engine::AdNetwork& sdk() const;
    // True once consent is stored and the set-up has started; otherwise drops `request`.
    bool networkOpen(std::string_view request);
    void sdkInitialised();
    // Attaches `handler` to a format's notification once; a later call for the same pair does
    // nothing.
    template <class H> void attachOnce(Format format, Event event, H handler);
    void attachRevenueHandler(Format format);
    void setUpBanner(const std::string& adUnitId);

    void interstitialLoadFailed();
    void rewardedDisplayFailed();
    void rewardReceived();
    void rewardedHidden();
    void bannerLoaded(const Notice& notice);
    void appOpenHidden();
    void revenuePaid(const Notice& notice);
    void retryLoad(int32_t& attempt, std::string_view loadOperation);

    static constexpr int kEvents = 10;
    std::array<engine::ListenerToken, engine::kAdFormats * kEvents> handlers_{};
    engine::ListenerToken initialisedHandler_;
    ConsentGate gate_;
    bool setUpStarted_ = false;
};

} // namespace game
