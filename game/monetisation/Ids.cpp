/*
 * Completes the ad settings once, at creation: values from the scene are kept, and the gaps are
 * filled by name from the ad network model. Each name appears both in the lookup and in the
 * registration, so a renamed field needs both checked.
 */
#include "game/monetisation/Ids.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/sdk/ad_network.h"

#include <string_view>

namespace game {

void Ids::onCreate() {
    const auto* network = runtime().findModel<engine::AdNetwork>();
    // Without an ad network model the fields stay as the scene set them, empty ones included.
    if (network == nullptr) {
        return;
    }
    const auto fill = [network](std::string& field, std::string_view name) {
        // Only an empty field is looked up: a scene that sets just AppOpen_adUnitId keeps that one
        // and takes the other seven from the defaults.
        if (field.empty()) {
            field = network->defaultId(name);
        }
    };
    fill(Applovin_Intertial_adUnitId, "Applovin_Intertial_adUnitId");
    fill(Applovin_MainMenu_Banner_adUnitId, "Applovin_MainMenu_Banner_adUnitId");
    fill(Applovin_GamePlay_Banner_adUnitId, "Applovin_GamePlay_Banner_adUnitId");
    fill(Applovin_Mrec_adUnitId, "Applovin_Mrec_adUnitId");
    fill(AppOpen_adUnitId, "AppOpen_adUnitId");
    fill(Applovin_Rewarded_adUnitId, "Applovin_Rewarded_adUnitId");
    fill(Applovin_Max_SDKKey, "Applovin_Max_SDKKey");
    fill(Applovin_Max_UserId, "Applovin_Max_UserId");
}

void Ids::describe(engine::KindRegistry& registry) {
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

} // namespace game
