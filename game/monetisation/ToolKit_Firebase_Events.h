#pragma once
// Sends one screen-view event each time its object is shown, through the analytics object of the
// published ad facade. Placed on the template screens' panels.

#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace game {

class ToolKit_Firebase_Events : public engine::Component {
public:
    enum class Events : int {
        SplashScreen = 0,
        MenuScreen = 1,
        GarageScreen = 2,
        CharacterSelectionScreen = 3,
        SettingScreen = 4,
        ExitScreen = 5,
        ShopScreen = 6,
        LevelScreen = 7,
        PauseScreen = 8,
        GameplayScreen = 9,
        GameOverScreen = 10,
        GameCompleteScreen = 11,
        ModeScreen = 12,
        WeatherScreen = 13,
        EnviormentScreen = 14,
        DifficulityScreen = 15,
    };
    // The values' names as scene files write them, in number order.
    static const std::vector<std::string>& eventNames();

    Events FirebaseEvents = Events::SplashScreen;

    void onEnable() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
