/*
 * Passes the screens' ad requests to the ad network wrapper and the wrapper's rewarded results
 * back, with each forward inside a guard that turns an exception into a log line. onCreate
 * publishes one facade per runtime and keeps it across scene loads; a further one removes its own
 * object. Initialized has to pass the consent gate before it starts the wrapper's set-up, which it
 * does once; later calls can only run the analytics set-up again. Separately, onUpdate watches the
 * three loaded flags and latches `isConfigured` once the device is online.
 */
#include "game/monetisation/AdManager.h"

#include "engine/data/object_template.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "game/monetisation/Analytics.h"
#include "game/monetisation/VantorAdManager.h"

#include <exception>
#include <glm/gtc/quaternion.hpp>

namespace game {

namespace {

// Key type for the runtime's globals: `type` names what the slot holds, which is the reference
// that Instance returns.
struct PublishedAdManager {
    using type = engine::Ref<AdManager>;
};

// Shared by the rewarded and the rewarded-interstitial results, so the log line alone does not
// tell which of the two paid out.
constexpr const char* kRewardLine = "I have Some Reward Due to Applovin RewardedIntertial AD";
constexpr const char* kSkippedLine = "Skipped an Applovin Rewarded AD";

} // namespace

// The position in the list is the anchor's number: "Centered" stands at index 3, as
// AdScreenAnchor::Centered is 3. A new anchor has to go into the enum and this list at the same
// place.
const std::vector<std::string>& adScreenAnchorNames() {
    static const std::vector<std::string> names = {
        "TopLeft",     "TopCenter",  "TopRight",     "Centered",    "CenterLeft",
        "CenterRight", "BottomLeft", "BottomCenter", "BottomRight",
    };
    return names;
}

// Returns the slot itself, not a copy, so onCreate publishes by assigning through it.
engine::Ref<AdManager>& AdManager::Instance(engine::Runtime& runtime) {
    return runtime.globals().get<PublishedAdManager>();
}

AdManager& publishedAdManager(engine::Runtime& runtime) {
    AdManager* facade = AdManager::Instance(runtime).get();
    if (facade == nullptr) {
        throw engine::MissingReference(
            "missing reference: AdManager.Instance: no ad facade has been created in this run");
    }
    return *facade;
}

// An exception derived from std::exception ends here, so the code after an ad call still runs.
void guardAdCall(engine::Log& log, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        log.error(e.what());
    }
}

// [SECTION] Lifecycle

void AdManager::onCreate() {
    engine::Ref<AdManager>& published = Instance(runtime());
    // Only a live facade other than this one forces a withdrawal; an empty slot is taken over
    // below.
    if (published && published.get() != this) {
        withdrawAsDuplicate();
        return;
    }
    published = engine::refTo(*this);
    runtime().markSurvivesLoads(object());
}

void AdManager::withdrawAsDuplicate() {
    log().info("AdManager on '" + object().path() +
               "': an ad facade is already published; this copy removes its object");
    // Deactivated at once, so nothing on it or its children starts before it is destroyed at
    // the end of the frame.
    object().setActive(false);
    runtime().destroy(object());
}

void AdManager::onUpdate() {
    // Once `isConfigured` is true it is never cleared here, even if the network goes away later.
    // While the device is offline, the network is asked again on each update, but not before all
    // three loaded flags are set.
    if (isConfigured || !firebaseLoaded || !admobLoaded || !applovinLoaded) {
        return;
    }
    if (runtime().model<engine::DeviceServices>().networkReachable()) {
        isConfigured = true;
    }
}

// [SECTION] Set-up

void AdManager::Initialized() {
    // A refused call returns before `networkSetUpStarted_` is touched, so the first call after
    // consent still does the full set-up.
    if (!gate_.admits(runtime(), log(), "AdManager", "Initialized")) {
        return;
    }
    if (!networkSetUpStarted_) {
        // The handle is kept so that rerunAnalyticsSetUp can tell whether this routine is still
        // running. The flag is set after the start, so an exception thrown here leaves it false
        // and the next call tries again.
        networkSetUp_ = VantorAdManager->startRoutine(VantorAdManager->wait());
        networkSetUpStarted_ = true;
        return;
    }
    rerunAnalyticsSetUp();
}

void AdManager::rerunAnalyticsSetUp() {
    Analytics& analytics = *VantorAnalytics;
    // Either flag is enough: Analytics sets its own one first and the facade's right after it.
    if (firebaseLoaded || analytics.isFirebaseInitialized) {
        log().info("AdManager: Initialized again: the ad network is set up and analytics is ready");
        return;
    }
    // The network set-up routine counts as work under way too, so InIt is not started beside it.
    // Only when both the routine and the dependency check are over, with analytics still not
    // ready, is InIt run again.
    if (runtime().routines().running(networkSetUp_) || analytics.dependencyCheckPending()) {
        log().info("AdManager: Initialized again: the ad network is set up and the analytics "
                   "set-up is under way");
        return;
    }
    log().info("AdManager: Initialized again: the ad network is set up; running the analytics "
               "set-up again");
    analytics.InIt();
}

// [SECTION] Guarded forwards

void AdManager::Applovin_Show_MainMenu_Banner_Ad() {
    // The wrapper is reached inside the lambda, so an exception from reaching it is logged just
    // like one from the request itself. The other forwards below work in the same way.
    guard([this] { VantorAdManager->Show_MainMenu_BannerAd(); });
}

void AdManager::Applovin_Hide_MainMenu_Banner_Ad() {
    guard([this] { VantorAdManager->Hide_MainMenu_BannerAd(); });
}

void AdManager::Applovin_Show_GamePlay_Banner_Ad() {
    guard([this] { VantorAdManager->Show_GamePlay_BannerAd(); });
}

void AdManager::Applovin_Hide_GamePlay_Banner_Ad() {
    guard([this] { VantorAdManager->Hide_GamePlay_BannerAd(); });
}

void AdManager::Applovin_Show_Intertial_Ad() {
    guard([this] { VantorAdManager->ShowIntertitialAd(); });
}

void AdManager::Applovin_Show_Rewarded_Ad(RewardAction action) {
    // Capturing `action` by reference is enough because the guard runs the lambda before this
    // method returns; the move then hands the action to the wrapper.
    guard([this, &action] { VantorAdManager->ShowRewardedAd(std::move(action)); });
}

void AdManager::Applovin_Show_MREC_Ad() {
    guard([this] { VantorAdManager->ShowMRECAd(); });
}

void AdManager::Applovin_Hide_MREC_Ad() {
    guard([this] { VantorAdManager->HideMRECAd(); });
}

void AdManager::Applovin_Show_AppOpen_Ad() {
    guard([this] { VantorAdManager->ShowAppOpenAd(); });
}

// [SECTION] Rewarded results

void AdManager::Reward_For_Applovin_Rewarded_AD(RewardAction action) {
    guard([this, &action] {
        log().info(kRewardLine);
        // Tested by hand because calling an empty std::function would throw an error that says
        // nothing about ads. The reward line is already logged by then, so this case leaves two
        // lines: the reward and the error.
        if (!action) {
            throw engine::MissingReference(
                "AdManager: a rewarded ad closed with its reward but no reward action to run");
        }
        action();
    });
}

void AdManager::Reward_For_Applovin_Rewarded_AD_Skipped() {
    guard([this] { log().info(kSkippedLine); });
}

void AdManager::Reward_For_Applovin_Rewarded_AD_Failed() {
    // The popup can throw when its template is missing; the guard turns that into a log line.
    guard([this] { No_Video_Ad_Popup(); });
}

void AdManager::Reward_For_Applovin_Rewarded_Intertial_AD() {
    guard([this] { log().info(kRewardLine); });
}

void AdManager::Reward_For_Applovin_Rewarded_Intertial_AD_Skipped() {
    guard([this] { log().info(kSkippedLine); });
}

void AdManager::Reward_For_Applovin_Rewarded_Intertial_AD_Failed() {
    guard([this] { No_Video_Ad_Popup(); });
}

void AdManager::No_Video_Ad_Popup() {
    const auto* popup =
        runtime().model<engine::DeviceServices>().loadNamed<engine::ObjectTemplate>("NoVideo");
    if (popup == nullptr) {
        throw engine::SceneDataError(
            "AdManager: the named resource \"NoVideo\" is missing or is not an object template");
    }
    const engine::ObjectDesc& root = popup->root();
    // The template keeps its rotation in degrees, while glm builds the quaternion from Euler
    // angles in radians: a turn of 90 about one axis goes in as about 1.571.
    runtime().instantiate(*popup, root.position, glm::quat(glm::radians(root.rotation)));
}

// [SECTION] Scene loading

void AdManager::LoadScene() {
    startRoutine(Load());
}

engine::Routine AdManager::Load() {
    co_await engine::seconds(12.0);
}

// Applovin_Show_Rewarded_Ad and Reward_For_Applovin_Rewarded_AD are not listed as operations: they
// take an action, which only code can supply. The two anchor fields come with the name list, so
// scene files can write an anchor by name.
void AdManager::describe(engine::KindRegistry& registry) {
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

} // namespace game
