#pragma once
// The ad facade: the one persistent component through which every screen asks for ads. It
// forwards each request to the ad network wrapper inside a guard that logs any failure and
// returns normally, holds where banners and the medium rectangle go, holds the readiness flags
// (online, analytics ready), and pays out a rewarded ad's reward for the screen that asked.
//
// It sends nothing to the ad network of its own: its set-up waits for the player's consent, and
// the wrapper drops every request asked for before consent and set-up.
//
// The facade of a run is published per runtime: AdManager::Instance(runtime()). A facade created
// while a live one is published (a later scene carrying the persistent set again) withdraws: it
// neither publishes itself nor survives loads, and destroys its own object with everything on it.

#include "engine/scene/component.h"
#include "game/monetisation/ConsentGate.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Runtime;
}

namespace game {

class Analytics;
class VantorAdManager;

// Where a banner or the medium rectangle sits on screen; the numbers are the anchors' own.
enum class AdScreenAnchor : int {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// The anchors' names as scene files write them, in number order.
const std::vector<std::string>& adScreenAnchorNames();

// What a screen wants done when a rewarded ad closes after its reward. It runs later, on an SDK
// notification, so it must reach what it touches through handles: build it with rewardAction.
using RewardAction = std::function<void()>;

// An action that runs `fn(target)` if `target` is still there; if it has gone, the call throws
// MissingReference, which the facade's guard logs.
//
//   AdManager::Instance(runtime())->Applovin_Show_Rewarded_Ad(
//       rewardAction(refTo(*this), [](Wallet& w) { w.add(100); }));
template <class T, class F> RewardAction rewardAction(engine::Ref<T> target, F fn) {
    return [target = std::move(target), fn = std::move(fn)] { fn(*target); };
}

class AdManager : public engine::Component {
public:
    // The published facade of this runtime; empty until one is created.
    static engine::Ref<AdManager>& Instance(engine::Runtime& runtime);

    // [SECTION] Fields, in the order scene files and the docs list them
    engine::Ref<game::VantorAdManager> VantorAdManager;
    engine::Ref<game::Analytics> VantorAnalytics;
    std::string managerSceneName;
    bool isConfigured = false;
    bool firebaseLoaded = false;
    bool admobLoaded = false;
    bool applovinLoaded = false;
    bool isInternetAvailable = false;
    AdScreenAnchor ApplovinBannerPositions = AdScreenAnchor::TopLeft;
    AdScreenAnchor ApplovinMRECPositions = AdScreenAnchor::TopLeft;

    void onCreate() override;
    // The readiness check.
    void onUpdate() override;

    // [SECTION] Set-up
    // Without the player's consent stored, does nothing (saying so once). Otherwise sets the
    // ad network up on its first call. A later call (the network came back before
    // analytics was ready) leaves the ad network alone and, unless analytics is ready or its
    // dependency check is under way, runs the analytics set-up again.
    void Initialized();

    // [SECTION] Guarded forwards to the wrapper
    void Applovin_Show_MainMenu_Banner_Ad();
    void Applovin_Hide_MainMenu_Banner_Ad();
    void Applovin_Show_GamePlay_Banner_Ad();
    void Applovin_Hide_GamePlay_Banner_Ad();
    void Applovin_Show_Intertial_Ad();
    void Applovin_Show_Rewarded_Ad(RewardAction action);
    void Applovin_Show_MREC_Ad();
    void Applovin_Hide_MREC_Ad();
    void Applovin_Show_AppOpen_Ad();

    // [SECTION] Rewarded results, called by the wrapper
    // Takes its own copy, so an action that asks for the next rewarded ad (which replaces the
    // wrapper's stored action) runs to its end.
    void Reward_For_Applovin_Rewarded_AD(RewardAction action);
    void Reward_For_Applovin_Rewarded_AD_Skipped();
    void Reward_For_Applovin_Rewarded_AD_Failed();
    void Reward_For_Applovin_Rewarded_Intertial_AD();
    void Reward_For_Applovin_Rewarded_Intertial_AD_Skipped();
    void Reward_For_Applovin_Rewarded_Intertial_AD_Failed();

    // Makes one copy of the "NoVideo" popup in the active scene. Unguarded: its callers guard it.
    void No_Video_Ad_Popup();

    // Starts Load, which waits 12 s of game time and ends; nothing in the game calls it.
    void LoadScene();
    engine::Routine Load();

    // Whether the wrapper's set-up has been started by Initialized().
    bool networkSetUpStarted() const { return networkSetUpStarted_; }

    static void describe(engine::KindRegistry& registry);

private:
    void withdrawAsDuplicate();
    void rerunAnalyticsSetUp();
    // Runs `call` and logs the text of any error it raises; returns normally either way.
    template <class F> void guard(F&& call);

    ConsentGate gate_;
    bool networkSetUpStarted_ = false;
    engine::RoutineHandle networkSetUp_;
};

// The published facade; throws MissingReference, saying so, when the run has none.
AdManager& publishedAdManager(engine::Runtime& runtime);

// Runs `call`; any error it raises is written to `log` with its own text and swallowed. The
// failure guard of the facade and of every ad call point.
void guardAdCall(engine::Log& log, const std::function<void()>& call);

template <class F> void AdManager::guard(F&& call) {
    guardAdCall(log(), std::forward<F>(call));
}

} // namespace game
