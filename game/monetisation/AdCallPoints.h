#pragma once
// The ad call points a screen carries: one uniform set of ad requests for its buttons and its own
// code, each a second guard around the published facade (so a scene without a facade logs the
// failure and goes on), and the interstitial wait routine, which shows the screen's wait panel for
// a moment before the interstitial is asked for.
//
// A screen takes the family on by deriving from AdCallPoints, declaring its own wait-panel field,
// and describing its kind through addAdCallPoints. It chooses:
//   - the id-0 follow-up of the wait routine (hide the medium rectangle, or show the main-menu
//     banner);
//   - whether its Applovin_Show_AppOpen_Ad calls the facade without the second guard;
//   - whether it offers Applovin_Show_Rewarded_Ad, by bringing it into its public part with
//     `using` (it takes an action, so only code calls it, never a button).
//
//   class MainMenu_Ads : public AdCallPoints {
//   public:
//       engine::Ref<engine::SceneObject> AdWAitPanel;
//
//       MainMenu_Ads() : AdCallPoints({.idZeroFollowUp = AdIdZeroFollowUp::ShowMainMenuBanner}) {}
//       using AdCallPoints::Applovin_Show_Rewarded_Ad;
//
//   private:
//       engine::Ref<engine::SceneObject>& adWaitPanel() override { return AdWAitPanel; }
//   };
//
//   // in MainMenu_Ads::describe, listed in game/kinds.cpp:
//   addAdCallPoints(registry.add<MainMenu_Ads>("MainMenu_Ads")
//                       .field("AdWAitPanel", &MainMenu_Ads::AdWAitPanel));
//
// MainMenu_Manager would pass {.guardAppOpen = false} and name its field AdIsLoading;
// ExtraScreens leaves out the `using` line.

#include "engine/scene/component.h"
#include "engine/scene/kinds.h"
#include "game/monetisation/AdManager.h"

#include <type_traits>

namespace game {

enum class AdIdZeroFollowUp { HideMREC, ShowMainMenuBanner };

struct AdCallPointChoices {
    AdIdZeroFollowUp idZeroFollowUp = AdIdZeroFollowUp::HideMREC;
    // False: Applovin_Show_AppOpen_Ad calls the facade directly, so a missing facade ends the
    // calling operation and the runtime logs it.
    bool guardAppOpen = true;
};

class AdCallPoints : public engine::Component {
public:
    void Applovin_Show_MainMenu_Banner_Ad();
    void Applovin_Hide_MainMenu_Banner_Ad();
    void Applovin_Show_GamePlay_Banner_Ad();
    void Applovin_Hide_GamePlay_Banner_Ad();
    void Applovin_Show_MREC_Ad();
    void Applovin_Hide_MREC_Ad();
    void Applovin_Show_AppOpen_Ad();
    // Starts Applovin_Show_Intertial_Wait(id) on this screen.
    void Applovin_Show_Intertial_Ad(int id);
    // 0.5 s of game time, the wait panel shown, 0.5 s more, then for id 1 the interstitial and
    // the medium rectangle, for id 0 the interstitial and the screen's id-0 follow-up, for any
    // other id nothing; then the panel is hidden. Ends with the screen's object.
    engine::Routine Applovin_Show_Intertial_Wait(int id);

    const AdCallPointChoices& adCallPointChoices() const { return choices_; }

protected:
    explicit AdCallPoints(AdCallPointChoices choices = {}) : choices_(choices) {}

    // Offered by the screens that bring it in with `using`.
    void Applovin_Show_Rewarded_Ad(RewardAction action);

    // The screen's own wait-panel field.
    virtual engine::Ref<engine::SceneObject>& adWaitPanel() = 0;

private:
    // Calls `fn` on the published facade inside the call point's guard.
    void guarded(void (AdManager::*fn)());
    void requestForId(int id);

    AdCallPointChoices choices_;
};

// Describes the family's operations on a screen's kind; returns the builder for more.
template <class Screen>
engine::KindBuilder<Screen>& addAdCallPoints(engine::KindBuilder<Screen>& kind) {
    static_assert(std::is_base_of_v<AdCallPoints, Screen>,
                  "a screen takes the ad call points on by deriving from AdCallPoints");
    using Op = void (Screen::*)();
    return kind
        .op("Applovin_Show_MainMenu_Banner_Ad",
            static_cast<Op>(&AdCallPoints::Applovin_Show_MainMenu_Banner_Ad))
        .op("Applovin_Hide_MainMenu_Banner_Ad",
            static_cast<Op>(&AdCallPoints::Applovin_Hide_MainMenu_Banner_Ad))
        .op("Applovin_Show_GamePlay_Banner_Ad",
            static_cast<Op>(&AdCallPoints::Applovin_Show_GamePlay_Banner_Ad))
        .op("Applovin_Hide_GamePlay_Banner_Ad",
            static_cast<Op>(&AdCallPoints::Applovin_Hide_GamePlay_Banner_Ad))
        .op("Applovin_Show_MREC_Ad", static_cast<Op>(&AdCallPoints::Applovin_Show_MREC_Ad))
        .op("Applovin_Hide_MREC_Ad", static_cast<Op>(&AdCallPoints::Applovin_Hide_MREC_Ad))
        .op("Applovin_Show_AppOpen_Ad", static_cast<Op>(&AdCallPoints::Applovin_Show_AppOpen_Ad))
        .op("Applovin_Show_Intertial_Ad",
            static_cast<void (Screen::*)(int)>(&AdCallPoints::Applovin_Show_Intertial_Ad))
        .op("Applovin_Show_Intertial_Wait", static_cast<engine::Routine (Screen::*)(int)>(
                                                &AdCallPoints::Applovin_Show_Intertial_Wait));
}

} // namespace game
