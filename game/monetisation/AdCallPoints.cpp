/*
 * Forwards a screen's ad requests to the facade published for its runtime, looked up again at each
 * request. Requests run inside guardAdCall, except the app-open one when the screen opts out. The
 * interstitial takes a longer path: a routine shows the wait panel, then requestForId picks the
 * facade calls by id.
 */
#include "game/monetisation/AdCallPoints.h"

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

#include <exception>
#include <utility>

namespace game {

// The facade is looked up inside the lambda, so a failed lookup falls within the guard too.
void AdCallPoints::guarded(void (AdManager::*fn)()) {
    guardAdCall(log(), [this, fn] { (publishedAdManager(runtime()).*fn)(); });
}

void AdCallPoints::Applovin_Show_MainMenu_Banner_Ad() {
    guarded(&AdManager::Applovin_Show_MainMenu_Banner_Ad);
}

void AdCallPoints::Applovin_Hide_MainMenu_Banner_Ad() {
    guarded(&AdManager::Applovin_Hide_MainMenu_Banner_Ad);
}

void AdCallPoints::Applovin_Show_GamePlay_Banner_Ad() {
    guarded(&AdManager::Applovin_Show_GamePlay_Banner_Ad);
}

void AdCallPoints::Applovin_Hide_GamePlay_Banner_Ad() {
    guarded(&AdManager::Applovin_Hide_GamePlay_Banner_Ad);
}

void AdCallPoints::Applovin_Show_MREC_Ad() {
    guarded(&AdManager::Applovin_Show_MREC_Ad);
}

void AdCallPoints::Applovin_Hide_MREC_Ad() {
    guarded(&AdManager::Applovin_Hide_MREC_Ad);
}

void AdCallPoints::Applovin_Show_AppOpen_Ad() {
    if (choices_.guardAppOpen) {
        guarded(&AdManager::Applovin_Show_AppOpen_Ad);
    } else {
        publishedAdManager(runtime()).Applovin_Show_AppOpen_Ad();
    }
}

void AdCallPoints::Applovin_Show_Rewarded_Ad(RewardAction action) {
    // Capturing by reference lets the action be moved on; a copy captured in this non-mutable
    // lambda would be const.
    guardAdCall(log(), [this, &action] {
        publishedAdManager(runtime()).Applovin_Show_Rewarded_Ad(std::move(action));
    });
}

void AdCallPoints::Applovin_Show_Intertial_Ad(int id) {
    startRoutine(Applovin_Show_Intertial_Wait(id));
}

engine::Routine AdCallPoints::Applovin_Show_Intertial_Wait(int id) {
    co_await engine::seconds(0.5);
    adWaitPanel()->setActive(true);
    // Called at 0 s, the routine shows the panel at 0.5 s and sends the request at 1.0 s.
    co_await engine::seconds(0.5);
    // A failed request is logged; the panel is hidden either way.
    guardAdCall(log(), [this, id] { requestForId(id); });
    adWaitPanel()->setActive(false);
}

void AdCallPoints::requestForId(int id) {
    if (id != 0 && id != 1) {
        return;
    }
    // An exception here skips the follow-up and reaches the wait routine's guard, whereas each
    // follow-up has its own guard.
    publishedAdManager(runtime()).Applovin_Show_Intertial_Ad();
    if (id == 1) {
        Applovin_Show_MREC_Ad();
    } else if (choices_.idZeroFollowUp == AdIdZeroFollowUp::ShowMainMenuBanner) {
        Applovin_Show_MainMenu_Banner_Ad();
    } else {
        Applovin_Hide_MREC_Ad();
    }
}

} // namespace game
