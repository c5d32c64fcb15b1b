#pragma once
// The ad call points of the main menu's own controls, and nothing else: the family of
// AdCallPoints with `AdWAitPanel` as its wait panel, the wait routine's id-0 follow-up showing the
// main-menu banner, and the rewarded request offered to code.

#include "engine/scene/handle.h"
#include "game/monetisation/AdCallPoints.h"

namespace engine {
class KindRegistry;
class SceneObject;
} // namespace engine

namespace game {

class MainMenu_Ads : public AdCallPoints {
public:
    static void describe(engine::KindRegistry& registry);

    engine::Ref<engine::SceneObject> AdWAitPanel;

    MainMenu_Ads() : AdCallPoints({.idZeroFollowUp = AdIdZeroFollowUp::ShowMainMenuBanner}) {}
    using AdCallPoints::Applovin_Show_Rewarded_Ad;

private:
    engine::Ref<engine::SceneObject>& adWaitPanel() override { return AdWAitPanel; }
};

} // namespace game
