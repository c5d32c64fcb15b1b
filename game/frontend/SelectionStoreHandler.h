#pragma once
// The character store: shows the characters of `objectSelected` one at a time, steps through
// them with the arrows, buys the shown one with the wallet's coins and chooses an owned one.
// Ownership is the stored flag "UnlockedPlayer" + index (1 is owned; character 0 is given on the
// first visit); prices and the balance are the wallet's. Back loads the scene at build position
// 2; choosing a character stores it under "currentSelectedPlayer" and loads the scene at build
// position 4 behind the loading panel.
//
// The left arrow shows whenever there is a character before the shown one and the right arrow
// whenever there is one after it. A purchase writes the lower balance and the ownership flag in
// one batch, so a crash between them cannot take the coins and keep the character. A starting
// `currentSelected` outside the list is brought inside it, with one line.
//
// None of the store's operations plays the click: each button binds `PlayButtonClickSound`
// beside its own call.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

#include <vector>

namespace engine {
class KindRegistry;
class Text;
class UiImage;
} // namespace engine

namespace game {

class SelectionStoreHandler : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    // [SECTION] Fields
    // The characters in store order; only the one at `currentSelected` shows.
    std::vector<engine::Ref<engine::SceneObject>> objectSelected;
    // The shown character. Scene data: the start shows or hides no character.
    int currentSelected = 0;
    engine::Ref<engine::SceneObject> leftButton;
    engine::Ref<engine::SceneObject> rightButton;
    // Shown for an owned character.
    engine::Ref<engine::SceneObject> selectPlayer;
    // Shown, with the price display, for a character not yet owned.
    engine::Ref<engine::SceneObject> buyPlayer;
    engine::Ref<engine::SceneObject> costOfPlayer;
    // Shown when the balance does not cover the price; its own controls close it.
    engine::Ref<engine::SceneObject> notEnoughCoins;
    engine::Ref<engine::Text> costOfPlayerText;
    engine::Ref<engine::Text> UserCoinsText;
    // May be empty.
    engine::Ref<engine::UiImage> LoadingBar;
    engine::Ref<engine::Text> loading_Text;
    engine::Ref<engine::SceneObject> loadingPanel;

    // [SECTION] Operations
    // The arrows and the buy or select state of the shown character.
    void delayedLeftRightState();
    // Buy (with the price) or select, from the shown character's stored flag.
    void checkUnlockedState();
    // One step right (true) or left (false). A step past either end is refused in one line.
    void leftRightState(bool temp);
    // Buys the shown character when the balance covers its price, else shows `notEnoughCoins`.
    void buyProduct();
    // `UserCoinsText` := the balance.
    void updateCoins();
    // Stores every character as owned; bound to no control in the game's scenes.
    void UnlockAllGuns();
    // Stores the shown character under "currentSelectedPlayer" and starts LoadScene.
    void selectedPlayer();
    // Shows the loading panel and loads build position 4 in the background, showing progress.
    engine::Routine LoadScene();
    // Loads build position 2 in the background, with no loading panel.
    void BackBtn();
    void PlayButtonClickSound();

    // [SECTION] Runtime hooks
    void onStart() override;

private:
    int characterCount() const;
    void keepSelectionInList();
    void showCurrent(bool shown);
};

} // namespace game
