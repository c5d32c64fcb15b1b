/*
 * Registers the splash scene's two components under the names scene data uses for their fields and
 * operations. The strings are separate from the C++ names, so renaming a member must leave its
 * string as it is.
 */
#include "engine/scene/kinds.h"
#include "game/frontend/InternetChecker.h"
#include "game/frontend/Splash.h"
#include "game/kinds.h"

namespace game {

void registerSplashKinds(engine::KindRegistry& registry) {
    registry.add<Splash>("Splash")
        .field("privacyPolicy", &Splash::privacyPolicy)
        .op("Accept", &Splash::Accept)
        .op("Decline", &Splash::Decline)
        .op("LoadScene", &Splash::LoadScene);
    registry.add<InternetChecker>("InternetChecker")
        .field("popupPanel", &InternetChecker::popupPanel)
        .field("retyButton", &InternetChecker::retyButton)
        .field("Loading", &InternetChecker::Loading)
        .op("CheckInternetConnection", &InternetChecker::CheckInternetConnection)
        .op("RetryConnection", &InternetChecker::RetryConnection);
}

} // namespace game
