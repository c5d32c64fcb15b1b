#include "game/frontend/Splash.h"

#include "engine/scene/kinds.h"
#include "engine/services/device_services.h"
#include "engine/store/settings_store.h"
#include "game/frontend/Consent.h"
#include "game/monetisation/AdManager.h"

namespace game {

void Splash::onStart() {
    if (consentGiven(runtime())) {
        startLoading();
    } else {
        privacyPolicy->setActive(true);
    }
    auto& device = runtime().model<engine::DeviceServices>();
    device.setSleepTimeout(engine::DeviceServices::kNeverSleep);
    device.setTargetFrameRate(kTargetFrameRate);
}

void Splash::Accept() {
    storeConsent(runtime());
    privacyPolicy->setActive(false);
    startLoading();
    initialiseHeldBackSetUp();
}

void Splash::Decline() {
    runtime().model<engine::DeviceServices>().quit();
}

// Accepting again restarts the full wait from that moment.
void Splash::startLoading() {
    stopRoutine(loading_);
    loading_ = startRoutine(LoadScene());
}

engine::Routine Splash::LoadScene() {
    co_await engine::seconds(kHoldSeconds);
    runtime().loadScene("MainMenu");
}

// Before consent the watchdog records the network but starts nothing; the player who accepts
// while online gets the set-up at once rather than on the watchdog's next return of the network.
void Splash::initialiseHeldBackSetUp() {
    AdManager& facade = *AdManager::Instance(runtime());
    if (facade.isInternetAvailable && !facade.firebaseLoaded) {
        facade.Initialized();
        log().info("Initialized called");
    }
}

void Splash::describe(engine::KindRegistry& registry) {
    registry.add<Splash>("Splash")
        .field("privacyPolicy", &Splash::privacyPolicy)
        .op("Accept", &Splash::Accept)
        .op("Decline", &Splash::Decline)
        .op("LoadScene", &Splash::LoadScene);
}

} // namespace game
