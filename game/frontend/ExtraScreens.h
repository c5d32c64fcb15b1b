#pragma once
// The mode screens of "MainMenu": mode, day or night, weather, difficulty and map, passed strictly
// in that order before level selection. No choice made on them is stored or passed on; each
// action only moves to the next screen (through the fade overlay when one is set) and clicks.
// Each time the component is enabled it shows the first screen, so the mode screen shows again
// when level selection's back button brings the mode screens back.
//
// The screen carries the ad call points of AdCallPoints, with `AdWAitPanel` as its wait panel and
// the wait routine's id-0 follow-up hiding the medium rectangle; it offers no rewarded request.

#include "engine/scene/handle.h"
#include "game/monetisation/AdCallPoints.h"

namespace engine {
class KindRegistry;
class SceneObject;
} // namespace engine

namespace game {

class ExtraScreens : public AdCallPoints {
public:
    static constexpr int kDayNightInterstitialId = 1;

    static void describe(engine::KindRegistry& registry);

    // [SECTION] Fields, in the order the scene's designer sees them
    engine::Ref<engine::SceneObject> single_MultiPlayer;
    engine::Ref<engine::SceneObject> Weather;
    engine::Ref<engine::SceneObject> Map;
    engine::Ref<engine::SceneObject> Difficulty;
    engine::Ref<engine::SceneObject> day_Night;
    engine::Ref<engine::SceneObject> fadeScreen;
    engine::Ref<engine::SceneObject> levelManager;
    engine::Ref<engine::SceneObject> MainMenuManager;
    engine::Ref<engine::SceneObject> levelSelection;
    engine::Ref<engine::SceneObject> MainMenuSelection;
    engine::Ref<engine::SceneObject> extraScreens;
    engine::Ref<engine::SceneObject> extraScreensSelection;
    engine::Ref<engine::SceneObject> AdWAitPanel;

    // [SECTION] Operations
    void PlayerrSelect();
    // Also starts the interstitial wait routine with id 1.
    void DayNightSelect();
    void WeatherSelect();
    void DifficultySelect();
    // Opens level selection and hides the medium rectangle.
    void MaprSelect();
    // Shows `nextpanel` and hides nothing; no click.
    void back(engine::Ref<engine::SceneObject> nextpanel);
    // Back to the main menu panel; hides the medium rectangle.
    void exittoMenu();
    void PlayButtonClickSound();

    // [SECTION] Runtime hooks
    void onEnable() override;

private:
    engine::Ref<engine::SceneObject>& adWaitPanel() override { return AdWAitPanel; }
    void showFade();
};

} // namespace game
