#pragma once
// The ad-unit ids, the SDK key and the user id the ad network wrapper hands to the SDK. A field the
// scene leaves unset (empty) takes, when the component is created, the id of the same name that
// the build ships with (assets/ads.json, through the ad network's default ids); a scene value wins.

#include "engine/scene/component.h"

#include <string>

namespace game {

class Ids : public engine::Component {
public:
    std::string Applovin_Intertial_adUnitId;
    std::string Applovin_MainMenu_Banner_adUnitId;
    std::string Applovin_GamePlay_Banner_adUnitId;
    std::string Applovin_Mrec_adUnitId;
    std::string AppOpen_adUnitId;
    std::string Applovin_Rewarded_adUnitId;
    std::string Applovin_Max_SDKKey;
    std::string Applovin_Max_UserId;

    void onCreate() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
