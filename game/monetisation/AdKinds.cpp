/*
 * Tells the engine's kind registry which fields and methods of the ad components can be reached by
 * name. Each kind is added under a string, and its members are then chained on as pairs of a name
 * and a member pointer, so scene data or a caller that holds only text can find them.
 * registerAdKinds is the one entry point visible outside; it runs a helper for each of the three
 * larger kinds and adds the two small ones itself. Nothing here creates a component or shows an
 * ad.
 */
#include "engine/scene/kinds.h"
#include "game/kinds.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/Analytics.h"
#include "game/monetisation/Ids.h"
#include "game/monetisation/NoVideoPopup.h"
#include "game/monetisation/ToolKit_Ads_Calling.h"
#include "game/monetisation/VantorAdManager.h"

namespace game {

namespace {

// The strings are independent of the C++ names: renaming a member leaves its string alone, so
// change a string only together with the scene files that hold it. &AdManager::VantorAdManager is
// the reference field, not the class of the same name. The two position fields also pass the
// anchor name list, where the index is the enum's number: "BottomCenter" at index 7 stands for
// AdScreenAnchor::BottomCenter. The two methods that take a RewardAction, a C++ callable, are not
// listed and are reached from code.
void registerAdManager(engine::KindRegistry& registry) {
    registry.add<AdManager>("AdManager")
        .field("VantorAdManager", &AdManager::VantorAdManager)
        .field("VantorAnalytics", &AdManager::VantorAnalytics)
        .field("managerSceneName", &AdManager::managerSceneName)
        .field("isConfigured", &AdManager::isConfigured)
        .field("firebaseLoaded", &AdManager::firebaseLoaded)
        .field("admobLoaded", &AdManager::admobLoaded)
        .field("applovinLoaded", &AdManager::applovinLoaded)
        .field("isInternetAvailable", &AdManager::isInternetAvailable)
        .field("ApplovinBannerPositions", &AdManager::ApplovinBannerPositions,
               adScreenAnchorNames())
        .field("ApplovinMRECPositions", &AdManager::ApplovinMRECPositions, adScreenAnchorNames())
        .op("Initialized", &AdManager::Initialized)
        .op("Applovin_Show_MainMenu_Banner_Ad", &AdManager::Applovin_Show_MainMenu_Banner_Ad)
        .op("Applovin_Hide_MainMenu_Banner_Ad", &AdManager::Applovin_Hide_MainMenu_Banner_Ad)
        .op("Applovin_Show_GamePlay_Banner_Ad", &AdManager::Applovin_Show_GamePlay_Banner_Ad)
        .op("Applovin_Hide_GamePlay_Banner_Ad", &AdManager::Applovin_Hide_GamePlay_Banner_Ad)
        .op("Applovin_Show_Intertial_Ad", &AdManager::Applovin_Show_Intertial_Ad)
        .op("Applovin_Show_MREC_Ad", &AdManager::Applovin_Show_MREC_Ad)
        .op("Applovin_Hide_MREC_Ad", &AdManager::Applovin_Hide_MREC_Ad)
        .op("Applovin_Show_AppOpen_Ad", &AdManager::Applovin_Show_AppOpen_Ad)
        .op("Reward_For_Applovin_Rewarded_AD_Skipped",
            &AdManager::Reward_For_Applovin_Rewarded_AD_Skipped)
        .op("Reward_For_Applovin_Rewarded_AD_Failed",
            &AdManager::Reward_For_Applovin_Rewarded_AD_Failed)
        .op("Reward_For_Applovin_Rewarded_Intertial_AD",
            &AdManager::Reward_For_Applovin_Rewarded_Intertial_AD)
        .op("Reward_For_Applovin_Rewarded_Intertial_AD_Skipped",
            &AdManager::Reward_For_Applovin_Rewarded_Intertial_AD_Skipped)
        .op("Reward_For_Applovin_Rewarded_Intertial_AD_Failed",
            &AdManager::Reward_For_Applovin_Rewarded_Intertial_AD_Failed)
        .op("No_Video_Ad_Popup", &AdManager::No_Video_Ad_Popup)
        .op("LoadScene", &AdManager::LoadScene)
        .op("Load", &AdManager::Load);
}

// AdManager in &VantorAdManager::AdManager is again a field that shares its name with a class. The
// methods cover the show and hide calls the facade forwards to, the set-up and load steps, and
// wait, the routine that AdManager::Initialized starts. ShowRewardedAd, which is handed a reward
// action, is left to callers in code.
void registerVantorAdManager(engine::KindRegistry& registry) {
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

// Has fields and no methods: the kind is registered purely as data, so its values are filled in by
// name.
void registerIds(engine::KindRegistry& registry) {
    registry.add<Ids>("Ids")
        .field("Applovin_Intertial_adUnitId", &Ids::Applovin_Intertial_adUnitId)
        .field("Applovin_MainMenu_Banner_adUnitId", &Ids::Applovin_MainMenu_Banner_adUnitId)
        .field("Applovin_GamePlay_Banner_adUnitId", &Ids::Applovin_GamePlay_Banner_adUnitId)
        .field("Applovin_Mrec_adUnitId", &Ids::Applovin_Mrec_adUnitId)
        .field("AppOpen_adUnitId", &Ids::AppOpen_adUnitId)
        .field("Applovin_Rewarded_adUnitId", &Ids::Applovin_Rewarded_adUnitId)
        .field("Applovin_Max_SDKKey", &Ids::Applovin_Max_SDKKey)
        .field("Applovin_Max_UserId", &Ids::Applovin_Max_UserId);
}

} // namespace

// The helpers have internal linkage, so a new ad kind takes effect only if it is added here or in
// a helper called from here.
void registerAdKinds(engine::KindRegistry& registry) {
    registerAdManager(registry);
    registerVantorAdManager(registry);
    registerIds(registry);
    // These three names are also registered for AdManager; a method name has to be unique only
    // within its own kind.
    registry.add<ToolKit_Ads_Calling>("ToolKit_Ads_Calling")
        .op("Applovin_Show_MREC_Ad", &ToolKit_Ads_Calling::Applovin_Show_MREC_Ad)
        .op("Applovin_Hide_MREC_Ad", &ToolKit_Ads_Calling::Applovin_Hide_MREC_Ad)
        .op("Applovin_Show_AppOpen_Ad", &ToolKit_Ads_Calling::Applovin_Show_AppOpen_Ad);
    registry.add<NoVideoPopup>("NoVideoPopup")
        .field("closeAfter", &NoVideoPopup::closeAfter)
        .op("Close", &NoVideoPopup::Close);
}

} // namespace game
