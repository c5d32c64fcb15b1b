#pragma once
// The main menu in its first, small form: a panel with a button per level. Its start does what
// the main menu's start does to the stored flags and the persistent objects: "ad" and
// "objectiveAd" go to 0, "ComingFromGP" goes from 1 to 0, the wallet gives a new player the
// starting grant of 500 coins, and the sound manager restarts the menu music at full volume. The
// buttons of the open levels (0 up to the stored "TotalLevelsUnlocked", level 0 always) show; the
// others hide.
// A level button calls playLevel(n), which stores n under "SelectedLevel" and loads the gameplay
// scene in the background behind the loading panel.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

#include <string>
#include <vector>

namespace engine {
class KindRegistry;
class Text;
class UiImage;
} // namespace engine

namespace game {

class LevelLaunchMenu : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    // The level buttons; the index is the level number.
    std::vector<engine::Ref<engine::SceneObject>> levelButtons;
    // The coin balance label; may be empty.
    engine::Ref<engine::Text> coinsText;
    // Shown while the gameplay scene loads; each may be empty.
    engine::Ref<engine::SceneObject> loadingPanel;
    engine::Ref<engine::UiImage> loadingBar;
    engine::Ref<engine::Text> loadingText;
    std::string gameplayScene = "1.Gameplay";

    // Plays `level` when it is open; any other number is one logged line and the menu stays.
    void playLevel(int level);
    // The coin label := the wallet's balance.
    void updateCoins();

    void onStart() override;

private:
    void resetVisitFlags();
    void startMenuMusic();
    void grantStartingCoins();
    int highestOpenLevel();
    void showOpenLevels();
    engine::Routine loadGameplay();
};

} // namespace game
