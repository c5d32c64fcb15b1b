/*
 * Turns the number stored in FirebaseEvents into a call on the analytics object, through a table
 * of member pointers. The enum, that table and the list of names share one order, so a new screen
 * must take the same position in all three. GameOverScreen, for example, is 10 and calls
 * GameFailed_Screen_Event.
 */
#include "game/monetisation/ToolKit_Firebase_Events.h"

#include "engine/scene/kinds.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/Analytics.h"

#include <array>

namespace game {

namespace {

using ScreenEvent = void (Analytics::*)();

// By the value of Events.
constexpr std::array<ScreenEvent, 16> kScreenEvents = {
    &Analytics::Splash_Screen_Event,     &Analytics::Main_Menu_Screen_Event,
    &Analytics::Garage_Screen_Event,     &Analytics::Character_Selection_Screen_Event,
    &Analytics::Setting_Screen_Event,    &Analytics::Exit_Screen_Event,
    &Analytics::Shop_Screen_Event,       &Analytics::LevelSelection_Screen_Event,
    &Analytics::GamePaused_Screen_Event, &Analytics::Gameplay_Screen_Event,
    &Analytics::GameFailed_Screen_Event, &Analytics::GameComplete_Screen_Event,
    &Analytics::Mode_Screen_Event,       &Analytics::Weather_Screen_Event,
    &Analytics::Enviorment_Screen_Event, &Analytics::Difficulity_Screen_Event,
};

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<std::string>& ToolKit_Firebase_Events::eventNames() {
    static const std::vector<std::string> names = {
        "SplashScreen",  "MenuScreen",     "GarageScreen",     "CharacterSelectionScreen",
        "SettingScreen", "ExitScreen",     "ShopScreen",       "LevelScreen",
        "PauseScreen",   "GameplayScreen", "GameOverScreen",   "GameCompleteScreen",
        "ModeScreen",    "WeatherScreen",  "EnviormentScreen", "DifficulityScreen",
    };
    return names;
}

void ToolKit_Firebase_Events::onEnable() {
    const auto value = static_cast<size_t>(FirebaseEvents);
    // The cast to an unsigned type makes one comparison enough: -1 becomes a huge value and is
    // ignored, as is 16.
    if (value >= kScreenEvents.size()) {
        return;
    }
    Analytics& analytics = *AdManager::Instance(runtime())->VantorAnalytics;
    (analytics.*kScreenEvents[value])();
}

void ToolKit_Firebase_Events::describe(engine::KindRegistry& registry) {
    registry.add<ToolKit_Firebase_Events>("ToolKit_Firebase_Events")
        .field("FirebaseEvents", &ToolKit_Firebase_Events::FirebaseEvents,
               ToolKit_Firebase_Events::eventNames());
}

} // namespace game
