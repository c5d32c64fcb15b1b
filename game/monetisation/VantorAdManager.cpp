/*
 * Drives the ad SDK from first set-up to paid impression. Onstart starts the wait routine, which
 * raises setUpStarted_, pauses, hands over the keys and initialises the SDK; the SDK's answer runs
 * sdkInitialised, which prepares each placement. After that, notifications drive the work:
 * handlers attached through attachOnce reload interstitial and rewarded ads, settle a rewarded
 * ad's outcome and report revenue. Public requests pass through networkOpen before they touch the
 * SDK. Skip, Actionreward and the two retry counters carry state from one notification to the
 * next.
 */
#include "game/monetisation/VantorAdManager.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/sdk/analytics_service.h"
#include "engine/services/device_services.h"
#include "game/monetisation/Analytics.h"
#include "game/monetisation/Ids.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace game {

namespace {

constexpr std::string_view kOwner = "VantorAdManager";

// Casts through int with no range check, so adding or moving an anchor in one enumeration needs
// the same change in the other.
engine::AdPosition positionOf(AdScreenAnchor anchor) {
    // The anchors and the SDK's positions share one numbering.
    return static_cast<engine::AdPosition>(static_cast<int>(anchor));
}

} // namespace

// Doubles per failure and stops growing at the sixth: ldexp(1.0, n) is 2^n, so attempt 1 gives 2
// s, attempt 3 gives 8 s, and attempt 6 or later gives 64 s.
double VantorAdManager::retryDelay(int attempt) {
    return std::ldexp(1.0, std::min(attempt, 6));
}

engine::AdNetwork& VantorAdManager::sdk() const {
    return runtime().model<engine::AdNetwork>();
}

// Consent is checked before the set-up flag, so a request made with neither in place is turned
// away by the gate and does not reach the second message. Callers must return at once on false.
bool VantorAdManager::networkOpen(std::string_view request) {
    if (!gate_.admits(runtime(), log(), kOwner, request)) {
        return false;
    }
    if (!setUpStarted_) {
        gate_.drop(log(), kOwner, request, "the ad set-up has not started");
        return false;
    }
    return true;
}

// This is the component's own start hook; Onstart, with a capital letter, is the one that begins
// the set-up.
void VantorAdManager::onStart() {
    // Asked as the SDK's integration expects; the answer decides nothing here.
    (void)runtime().model<engine::DeviceServices>().reachability();
    BannerColor.a = 0.0F;
}

// [SECTION] Set-up

void VantorAdManager::Onstart() {
    if (gate_.admits(runtime(), log(), kOwner, "Onstart")) {
        startRoutine(wait());
    }
}

engine::Routine VantorAdManager::wait() {
    // Asks the gate itself, not networkOpen, which would refuse here because setUpStarted_ is
    // still false on the first run.
    if (!gate_.admits(runtime(), log(), kOwner, "wait")) {
        co_return;
    }
    setUpStarted_ = true;
    co_await engine::seconds(2.0);
    co_await engine::seconds(0.5);
    // Attached before initialise so the notification finds its handler, and only while the token
    // is empty, so a second run does not make sdkInitialised run twice for one notification.
    if (!initialisedHandler_) {
        initialisedHandler_ = sdk().onInitialised({*this, [this] { sdkInitialised(); }});
    }
    sdk().setSdkKey(Ids->Applovin_Max_SDKKey);
    sdk().setUserId(Ids->Applovin_Max_UserId);
    sdk().initialise();
    Analytics->InIt();
}

void VantorAdManager::sdkInitialised() {
    InitializeInterstitialAds();
    Initialize_MainMenu_BannerAds();
    Initialize_GamePlay_BannerAds();
    InitializeRewardedAds();
    InitializeMRecAds();
    InitializeAppOpenAds();
}

// Each pair has its own slot at format * kEvents + event: format 2 with event 3 uses slot 23. This
// needs event numbers below kEvents (10), or they would fall into the next format's slots. When
// the token is already filled, the new handler is discarded.
template <class H> void VantorAdManager::attachOnce(Format format, Event event, H handler) {
    engine::ListenerToken& token =
        handlers_[static_cast<size_t>(format) * kEvents + static_cast<size_t>(event)];
    if (!token) {
        token = sdk().on(format, event, engine::AdNetwork::Listener(*this, std::move(handler)));
    }
}

void VantorAdManager::attachRevenueHandler(Format format) {
    attachOnce(format, Event::RevenuePaid, [this](const Notice& n) { revenuePaid(n); });
}

// Handlers go on before the first load so that its result is not missed. From then on the cycle
// keeps itself going: a hidden ad leads to a new load, and a failed load to a delayed one.
void VantorAdManager::InitializeInterstitialAds() {
    if (!networkOpen("InitializeInterstitialAds")) {
        return;
    }
    attachOnce(Format::Interstitial, Event::Loaded,
               [this](const Notice&) { Intertial_retryAttempt = 0; });
    attachOnce(Format::Interstitial, Event::LoadFailed,
               [this](const Notice&) { retryLoad(Intertial_retryAttempt, "LoadInterstitial"); });
    // A display failure is not a load failure: it reloads at once and leaves the retry counter
    // alone.
    attachOnce(Format::Interstitial, Event::DisplayFailed,
               [this](const Notice&) { LoadInterstitial(); });
    attachOnce(Format::Interstitial, Event::Hidden, [this](const Notice&) { LoadInterstitial(); });
    attachRevenueHandler(Format::Interstitial);
    LoadInterstitial();
}

void VantorAdManager::Initialize_MainMenu_BannerAds() {
    if (!networkOpen("Initialize_MainMenu_BannerAds")) {
        return;
    }
    setUpBanner(Ids->Applovin_MainMenu_Banner_adUnitId);
}

void VantorAdManager::Initialize_GamePlay_BannerAds() {
    if (!networkOpen("Initialize_GamePlay_BannerAds")) {
        return;
    }
    setUpBanner(Ids->Applovin_GamePlay_Banner_adUnitId);
}

void VantorAdManager::setUpBanner(const std::string& adUnitId) {
    sdk().createBanner(adUnitId, positionOf(publishedAdManager(runtime()).ApplovinBannerPositions));
    sdk().setBannerBackgroundColor(adUnitId, BannerColor);
    // Both banners share the SDK's banner channel, so their handlers are attached once.
    attachOnce(Format::Banner, Event::Loaded, [this](const Notice& n) { bannerLoaded(n); });
    attachRevenueHandler(Format::Banner);
}

// Has its own failure counter, so trouble with interstitials does not lengthen the delay here.
// Unlike the interstitial handlers, those for hiding and display failure also report the outcome
// to the ad manager.
void VantorAdManager::InitializeRewardedAds() {
    if (!networkOpen("InitializeRewardedAds")) {
        return;
    }
    attachOnce(Format::Rewarded, Event::Loaded,
               [this](const Notice&) { Rewarded_retryAttempt = 0; });
    attachOnce(Format::Rewarded, Event::LoadFailed,
               [this](const Notice&) { retryLoad(Rewarded_retryAttempt, "LoadRewardedAd"); });
    attachOnce(Format::Rewarded, Event::DisplayFailed,
               [this](const Notice&) { rewardedDisplayFailed(); });
    attachOnce(Format::Rewarded, Event::RewardReceived,
               [this](const Notice&) { rewardReceived(); });
    attachOnce(Format::Rewarded, Event::Hidden, [this](const Notice&) { rewardedHidden(); });
    attachRevenueHandler(Format::Rewarded);
    LoadRewardedAd();
}

void VantorAdManager::InitializeMRecAds() {
    if (!networkOpen("InitializeMRecAds")) {
        return;
    }
    sdk().createMediumRectangle(Ids->Applovin_Mrec_adUnitId,
                                positionOf(AdManager->ApplovinMRECPositions));
    attachRevenueHandler(Format::MediumRectangle);
}

void VantorAdManager::InitializeAppOpenAds() {
    if (!networkOpen("InitializeAppOpenAds")) {
        return;
    }
    sdk().load(Format::AppOpen, Ids->AppOpen_adUnitId);
    attachOnce(Format::AppOpen, Event::Hidden, [this](const Notice&) { appOpenHidden(); });
    attachRevenueHandler(Format::AppOpen);
}

// [SECTION] Requests

void VantorAdManager::Show_MainMenu_BannerAd() {
    // The other banner is hidden first so that the two do not show together;
    // Show_GamePlay_BannerAd mirrors this.
    if (!networkOpen("Show_MainMenu_BannerAd")) {
        return;
    }
    sdk().hideBanner(Ids->Applovin_GamePlay_Banner_adUnitId);
    sdk().showBanner(Ids->Applovin_MainMenu_Banner_adUnitId);
}

void VantorAdManager::Hide_MainMenu_BannerAd() {
    if (!networkOpen("Hide_MainMenu_BannerAd")) {
        return;
    }
    sdk().hideBanner(Ids->Applovin_MainMenu_Banner_adUnitId);
}

void VantorAdManager::Show_GamePlay_BannerAd() {
    if (!networkOpen("Show_GamePlay_BannerAd")) {
        return;
    }
    sdk().hideBanner(Ids->Applovin_MainMenu_Banner_adUnitId);
    sdk().showBanner(Ids->Applovin_GamePlay_Banner_adUnitId);
}

void VantorAdManager::Hide_GamePlay_BannerAd() {
    if (!networkOpen("Hide_GamePlay_BannerAd")) {
        return;
    }
    sdk().hideBanner(Ids->Applovin_GamePlay_Banner_adUnitId);
}

void VantorAdManager::ShowIntertitialAd() {
    if (!networkOpen("ShowIntertitialAd")) {
        return;
    }
    const std::string& id = Ids->Applovin_Intertial_adUnitId;
    if (sdk().isReady(Format::Interstitial, id)) {
        sdk().show(Format::Interstitial, id);
    }
}

// The action is not run here: it is kept in Actionreward until rewardedHidden hands it to the ad
// manager. When no ad is ready the action is dropped and the ad manager is not called.
void VantorAdManager::ShowRewardedAd(RewardAction action) {
    if (!networkOpen("ShowRewardedAd")) {
        return;
    }
    const std::string& id = Ids->Applovin_Rewarded_adUnitId;
    if (!sdk().isReady(Format::Rewarded, id)) {
        return;
    }
    sdk().show(Format::Rewarded, id);
    Actionreward = std::move(action);
    publishedAdManager(runtime()).Applovin_Hide_MREC_Ad();
}

void VantorAdManager::ShowMRECAd() {
    if (!networkOpen("ShowMRECAd")) {
        return;
    }
    sdk().showMediumRectangle(Ids->Applovin_Mrec_adUnitId);
}

void VantorAdManager::HideMRECAd() {
    if (!networkOpen("HideMRECAd")) {
        return;
    }
    sdk().hideMediumRectangle(Ids->Applovin_Mrec_adUnitId);
}

// With an ad ready, the main-menu banner makes way for it and appOpenHidden brings the banner
// back. Without one, a load is requested for a later call and the main-menu banner is shown
// instead. The gameplay banner is hidden either way.
void VantorAdManager::ShowAppOpenAd() {
    if (!networkOpen("ShowAppOpenAd")) {
        return;
    }
    const std::string& id = Ids->AppOpen_adUnitId;
    if (sdk().isReady(Format::AppOpen, id)) {
        sdk().hideBanner(Ids->Applovin_MainMenu_Banner_adUnitId);
        sdk().show(Format::AppOpen, id);
    } else {
        sdk().load(Format::AppOpen, id);
        sdk().showBanner(Ids->Applovin_MainMenu_Banner_adUnitId);
    }
    sdk().hideBanner(Ids->Applovin_GamePlay_Banner_adUnitId);
}

// Shared by the set-up, the handlers and the delayed retry, so the networkOpen check applies again
// when a retry runs.
void VantorAdManager::LoadInterstitial() {
    if (!networkOpen("LoadInterstitial")) {
        return;
    }
    sdk().load(Format::Interstitial, Ids->Applovin_Intertial_adUnitId);
}

void VantorAdManager::LoadRewardedAd() {
    if (!networkOpen("LoadRewardedAd")) {
        return;
    }
    sdk().load(Format::Rewarded, Ids->Applovin_Rewarded_adUnitId);
}

// [SECTION] Notification handlers

void VantorAdManager::retryLoad(int32_t& attempt, std::string_view loadOperation) {
    // Counted before the delay is worked out, so the first failure waits 2 s and the second 4 s.
    // The reference is to the format's own counter, which its Loaded handler clears.
    ++attempt;
    schedule(loadOperation, static_cast<float>(retryDelay(attempt)));
}

void VantorAdManager::rewardedDisplayFailed() {
    LoadRewardedAd();
    AdManager->Reward_For_Applovin_Rewarded_AD_Failed();
}

void VantorAdManager::rewardReceived() {
    log().info("Used Gets a Reward");
    Skip = false;
}

// Skip is true unless rewardReceived cleared it while the ad was up. A reward followed by hiding
// finds it false, passes on the action and sets it back to true, so a next ad closed early counts
// as skipped. Without that reset, one earned reward would also count for later ads.
void VantorAdManager::rewardedHidden() {
    if (Skip) {
        AdManager->Reward_For_Applovin_Rewarded_AD_Skipped();
        log().info("Ad has been Skipped");
    } else {
        AdManager->Reward_For_Applovin_Rewarded_AD(Actionreward);
        log().info("Ad has been Closed");
        Skip = true;
    }
    LoadRewardedAd();
}

// One handler serves both banners, so the unit id tells which one loaded.
void VantorAdManager::bannerLoaded(const Notice& notice) {
    if (notice.adUnitId == Ids->Applovin_MainMenu_Banner_adUnitId) {
        log().info("I have a MainMenuBanner Ad");
    }
    if (notice.adUnitId == Ids->Applovin_GamePlay_Banner_adUnitId) {
        log().info("I have a GameplayBanner Ad");
    }
}

// Brings back the main-menu banner that ShowAppOpenAd hid and requests the next ad; the gameplay
// banner stays hidden.
void VantorAdManager::appOpenHidden() {
    sdk().load(Format::AppOpen, Ids->AppOpen_adUnitId);
    sdk().showBanner(Ids->Applovin_MainMenu_Banner_adUnitId);
}

// Serves each format that has a revenue handler; the currency is fixed text, not taken from the
// notice.
void VantorAdManager::revenuePaid(const Notice& notice) {
    const engine::AdInfo& info = notice.info;
    runtime().model<engine::AnalyticsService>().logEvent("ad_impression",
                                                         {{"ad_platform", "AppLovin"},
                                                          {"ad_source", info.networkName},
                                                          {"ad_unit_name", info.adUnitId},
                                                          {"ad_format", info.format},
                                                          {"value", info.revenue},
                                                          {"currency", "USD"}});
    log().info("Intertial is working fine here and Firebase event");
}

// "LoadInterstitial" and "LoadRewardedAd" are the same strings that retryLoad passes to schedule,
// so change them together. ShowRewardedAd and Actionreward are not registered, so a rewarded ad is
// asked for from code.
void VantorAdManager::describe(engine::KindRegistry& registry) {
    registry.add<VantorAdManager>("VantorAdManager")
        .field("BannerColor", &VantorAdManager::BannerColor)
        .field("Ids", &VantorAdManager::Ids)
        .field("AdManager", &VantorAdManager::AdManager)
        .field("Analytics", &VantorAdManager::Analytics)
        .field("Skip", &VantorAdManager::Skip)
        .field("Intertial_retryAttempt", &VantorAdManager::Intertial_retryAttempt)
        .field("Rewarded_retryAttempt", &VantorAdManager::Rewarded_retryAttempt)
        .op("Onstart", &VantorAdManager::Onstart)
        .op("wait", &VantorAdManager::wait)
        .op("Show_MainMenu_BannerAd", &VantorAdManager::Show_MainMenu_BannerAd)
        .op("Hide_MainMenu_BannerAd", &VantorAdManager::Hide_MainMenu_BannerAd)
        .op("Show_GamePlay_BannerAd", &VantorAdManager::Show_GamePlay_BannerAd)
        .op("Hide_GamePlay_BannerAd", &VantorAdManager::Hide_GamePlay_BannerAd)
        .op("ShowIntertitialAd", &VantorAdManager::ShowIntertitialAd)
        .op("ShowMRECAd", &VantorAdManager::ShowMRECAd)
        .op("HideMRECAd", &VantorAdManager::HideMRECAd)
        .op("ShowAppOpenAd", &VantorAdManager::ShowAppOpenAd)
        .op("LoadInterstitial", &VantorAdManager::LoadInterstitial)
        .op("LoadRewardedAd", &VantorAdManager::LoadRewardedAd)
        .op("InitializeInterstitialAds", &VantorAdManager::InitializeInterstitialAds)
        .op("Initialize_MainMenu_BannerAds", &VantorAdManager::Initialize_MainMenu_BannerAds)
        .op("Initialize_GamePlay_BannerAds", &VantorAdManager::Initialize_GamePlay_BannerAds)
        .op("InitializeRewardedAds", &VantorAdManager::InitializeRewardedAds)
        .op("InitializeMRecAds", &VantorAdManager::InitializeMRecAds)
        .op("InitializeAppOpenAds", &VantorAdManager::InitializeAppOpenAds);
}

} // namespace game
