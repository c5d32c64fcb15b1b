#include "game/toolkit/ToolKit_Privacy_Policy.h"

#include "engine/core/log.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/services/device_services.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/Consent.h"
#include "game/monetisation/AdManager.h"

namespace game {

namespace {

struct ShownConsentPanels {
    using type = int;
};

} // namespace

int ToolKit_Privacy_Policy::panelsShown(engine::Runtime& runtime) {
    return runtime.globals().get<ShownConsentPanels>();
}

void ToolKit_Privacy_Policy::onEnable() {
    counted_ = true;
    ++runtime().globals().get<ShownConsentPanels>();
}

void ToolKit_Privacy_Policy::onDisable() {
    if (counted_) {
        counted_ = false;
        --runtime().globals().get<ShownConsentPanels>();
    }
}

void ToolKit_Privacy_Policy::onStart() {
    object().setActive(keys::PrivacyPolicyAccepted.read(runtime().store()) != 1);
}

void ToolKit_Privacy_Policy::ToolKit_Splash_Privay_Policy_Accept_Btn() {
    keys::PrivacyPolicyAccepted.write(runtime().store(), 1);
    // The panel asks for the same ads and analytics as the game's own consent panel.
    storeConsent(runtime());
    startRoutine(ToolKit_Splash_Wait_To_Load());
    object().setActive(false);
    initialiseHeldBackSetUp();
}

void ToolKit_Privacy_Policy::ToolKit_Splash_Privay_Policy_Decline_Btn() {
    runtime().model<engine::DeviceServices>().quit();
}

engine::Routine ToolKit_Privacy_Policy::ToolKit_Splash_Wait_To_Load() {
    co_await engine::seconds(kWaitToLoadSeconds);
}

void ToolKit_Privacy_Policy::ToolKit_Splash_Load_Scene(std::string /*scene_Name*/) {}

// Before consent the watchdog records the network but starts nothing; the player who accepts
// while online gets the set-up at once rather than on the watchdog's next return of the network.
void ToolKit_Privacy_Policy::initialiseHeldBackSetUp() {
    AdManager& facade = publishedAdManager(runtime());
    if (facade.isInternetAvailable && !facade.firebaseLoaded) {
        facade.Initialized();
        log().info("Initialized called");
    }
}

void ToolKit_Privacy_Policy::describe(engine::KindRegistry& registry) {
    registry.add<ToolKit_Privacy_Policy>("ToolKit_Privacy_Policy")
        .field("splash_SceneName", &ToolKit_Privacy_Policy::splash_SceneName)
        .op("ToolKit_Splash_Privay_Policy_Accept_Btn",
            &ToolKit_Privacy_Policy::ToolKit_Splash_Privay_Policy_Accept_Btn)
        .op("ToolKit_Splash_Privay_Policy_Decline_Btn",
            &ToolKit_Privacy_Policy::ToolKit_Splash_Privay_Policy_Decline_Btn)
        .op("ToolKit_Splash_Wait_To_Load", &ToolKit_Privacy_Policy::ToolKit_Splash_Wait_To_Load)
        .op("ToolKit_Splash_Load_Scene", &ToolKit_Privacy_Policy::ToolKit_Splash_Load_Scene);
}

} // namespace game
