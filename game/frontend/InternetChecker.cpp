#include "game/frontend/InternetChecker.h"

#include "engine/scene/kinds.h"
#include "engine/services/device_services.h"
#include "game/frontend/Consent.h"
#include "game/monetisation/AdManager.h"

namespace game {

void InternetChecker::onStart() {
    popupPanel->setActive(false);
    CheckInternetConnection();
    scheduleRepeating("CheckInternetConnection", kCheckInterval, kCheckInterval);
}

void InternetChecker::CheckInternetConnection() {
    AdManager& facade = *AdManager::Instance(runtime());
    const bool wasAvailable = facade.isInternetAvailable;
    if (runtime().model<engine::DeviceServices>().networkReachable()) {
        networkFound(wasAvailable);
        facade.isInternetAvailable = true;
    } else {
        networkMissing(wasAvailable);
        facade.isInternetAvailable = false;
    }
}

// Only a return of the network sets up ads and analytics, and only after the player's consent
// (accepting while online starts it from the consent panel instead).
void InternetChecker::networkFound(bool wasAvailable) {
    if (wasAvailable) {
        return;
    }
    popupPanel->setActive(false);
    AdManager& facade = *AdManager::Instance(runtime());
    if (!facade.firebaseLoaded && consentGiven(runtime())) {
        facade.Initialized();
        log().info("Initialized called");
    }
}

// The popup waits for a second failing check: the first after a loss only clears the flag.
void InternetChecker::networkMissing(bool wasAvailable) {
    if (wasAvailable) {
        return;
    }
    popupPanel->setActive(true);
    retyButton->setActive(true);
    Loading->setActive(false);
}

void InternetChecker::RetryConnection() {
    retyButton->setActive(false);
    Loading->setActive(true);
    schedule("CheckInternetConnection", kRetryDelay);
}

void InternetChecker::describe(engine::KindRegistry& registry) {
    registry.add<InternetChecker>("InternetChecker")
        .field("popupPanel", &InternetChecker::popupPanel)
        .field("retyButton", &InternetChecker::retyButton)
        .field("Loading", &InternetChecker::Loading)
        .op("CheckInternetConnection", &InternetChecker::CheckInternetConnection)
        .op("RetryConnection", &InternetChecker::RetryConnection);
}

} // namespace game
