/*
 * Walks the player through the mode screens by switching panels on and off; the panels' active
 * flags are the only record of how far the player has come. Each forward step raises the fade,
 * hides its own panel, shows the next and clicks. The two ways out, to level selection and to the
 * main menu, also switch off the mode screens' own objects and hide the medium rectangle.
 */
#include "game/frontend/ExtraScreens.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/frontend/MenuServices.h"
#include "game/frontend/SoundManager.h"

namespace game {

void ExtraScreens::describe(engine::KindRegistry& registry) {
    using E = ExtraScreens;
    auto kind = registry.add<E>("ExtraScreens");
    kind.field("single_MultiPlayer", &E::single_MultiPlayer)
        .field("Weather", &E::Weather)
        .field("Map", &E::Map)
        .field("Difficulty", &E::Difficulty)
        .field("day_Night", &E::day_Night)
        .field("fadeScreen", &E::fadeScreen)
        .field("levelManager", &E::levelManager)
        .field("MainMenuManager", &E::MainMenuManager)
        .field("levelSelection", &E::levelSelection)
        .field("MainMenuSelection", &E::MainMenuSelection)
        .field("extraScreens", &E::extraScreens)
        .field("extraScreensSelection", &E::extraScreensSelection)
        .field("AdWAitPanel", &E::AdWAitPanel)
        .op("PlayerrSelect", &E::PlayerrSelect)
        .op("DayNightSelect", &E::DayNightSelect)
        .op("WeatherSelect", &E::WeatherSelect)
        .op("DifficultySelect", &E::DifficultySelect)
        .op("MaprSelect", &E::MaprSelect)
        .op("back", &E::back)
        .op("exittoMenu", &E::exittoMenu)
        .op("PlayButtonClickSound", &E::PlayButtonClickSound);
    addAdCallPoints(kind);
}

// Touches no other panel, so one that is still active stays active beside the first.
void ExtraScreens::onEnable() {
    single_MultiPlayer->setActive(true);
}

// Only the fade overlay may be empty. The panels are used without a check, so the scene has to set
// them.
void ExtraScreens::showFade() {
    if (fadeScreen) {
        fadeScreen->setActive(true);
    }
}

void ExtraScreens::PlayerrSelect() {
    showFade();
    single_MultiPlayer->setActive(false);
    day_Night->setActive(true);
    PlayButtonClickSound();
}

void ExtraScreens::DayNightSelect() {
    showFade();
    day_Night->setActive(false);
    Weather->setActive(true);
    // Asked for after the switch, so the weather panel is already active when the ad's wait
    // routine starts.
    Applovin_Show_Intertial_Ad(kDayNightInterstitialId);
    PlayButtonClickSound();
}

void ExtraScreens::WeatherSelect() {
    showFade();
    Weather->setActive(false);
    Difficulty->setActive(true);
    PlayButtonClickSound();
}

void ExtraScreens::DifficultySelect() {
    showFade();
    Difficulty->setActive(false);
    Map->setActive(true);
    PlayButtonClickSound();
}

void ExtraScreens::MaprSelect() {
    // Switched on first, so the manager is already active when the level selection panel appears
    // below.
    levelManager->setActive(true);
    showFade();
    Map->setActive(false);
    extraScreens->setActive(false);
    levelSelection->setActive(true);
    PlayButtonClickSound();
    extraScreensSelection->setActive(false);
    Applovin_Hide_MREC_Ad();
}

// The caller chooses the panel, which must not be empty, and has to hide the one being left by
// some other action.
void ExtraScreens::back(engine::Ref<engine::SceneObject> nextpanel) {
    showFade();
    nextpanel->setActive(true);
}

// The counterpart of MaprSelect, with the main menu in place of level selection. It does not hide
// the current mode panel itself, as it cannot tell which one is showing.
void ExtraScreens::exittoMenu() {
    MainMenuManager->setActive(true);
    showFade();
    extraScreens->setActive(false);
    MainMenuSelection->setActive(true);
    extraScreensSelection->setActive(false);
    Applovin_Hide_MREC_Ad();
    PlayButtonClickSound();
}

// The sound manager is looked up at each click, so no reference to it is kept between scenes.
void ExtraScreens::PlayButtonClickSound() {
    liveSoundManager(runtime(), "play the click").playButtonClickSound();
}

} // namespace game
