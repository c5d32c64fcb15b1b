/*
 * Sets the flags, time scale, music, coins and buttons when the menu starts, then turns a level
 * choice into a background scene load. The buttons and playLevel both take their limit from
 * highestOpenLevel, which reads the store afresh, so what shows and what is accepted follow one
 * rule. The chosen level is handed over through the store, as loadScene gets just the scene name
 * and mode. The sound manager and the wallet are looked up at each use, and a step that needs a
 * missing one throws.
 */
#include "game/frontend/LevelLaunchMenu.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StoreScriptHandler.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

constexpr int kStartingCoins = 500;
constexpr float kMenuMusicVolume = 1.0f;

} // namespace

void LevelLaunchMenu::describe(engine::KindRegistry& registry) {
    using M = LevelLaunchMenu;
    registry.add<M>("LevelLaunchMenu")
        .field("levelButtons", &M::levelButtons)
        .field("coinsText", &M::coinsText)
        .field("loadingPanel", &M::loadingPanel)
        .field("loadingBar", &M::loadingBar)
        .field("loadingText", &M::loadingText)
        .field("gameplayScene", &M::gameplayScene)
        .op("playLevel", &M::playLevel)
        .op("updateCoins", &M::updateCoins);
}

// Each step stands on its own: a missing persistent object is one line, and the steps after it
// still run, so a menu without a sound manager still resets the flags and shows its levels.
void LevelLaunchMenu::onStart() {
    resetVisitFlags();
    // The time scale belongs to the runtime's clock and not to this menu, so a value set before
    // the menu started would otherwise carry on here.
    runtime().clock().setTimeScale(1.0f);
    runtime().guarded(*this, "start", [this] { startMenuMusic(); });
    if (keys::ComingFromGP.read(runtime().store()) == 1) {
        keys::ComingFromGP.write(runtime().store(), 0);
    }
    // The grant runs before updateCoins so that the label shows a balance that already includes
    // it.
    runtime().guarded(*this, "start", [this] { grantStartingCoins(); });
    runtime().guarded(*this, "start", [this] { updateCoins(); });
    showOpenLevels();
}

void LevelLaunchMenu::resetVisitFlags() {
    keys::ad.write(runtime().store(), 0);
    keys::objectiveAd.write(runtime().store(), 0);
}

void LevelLaunchMenu::startMenuMusic() {
    SoundManager* sound = SoundManager::soundManager(runtime());
    // onStart calls this through guarded, so the throw ends this step and not the whole start.
    if (sound == nullptr) {
        throw engine::MissingReference("no live SoundManager to play the menu music");
    }
    sound->playMainMenuSounds(kMenuMusicVolume);
}

void LevelLaunchMenu::grantStartingCoins() {
    StoreScriptHandler* wallet = StoreScriptHandler::storeScript(runtime());
    if (wallet == nullptr) {
        throw engine::MissingReference("no live StoreScriptHandler to give the starting coins");
    }
    wallet->firstTimeComing(kStartingCoins);
}

void LevelLaunchMenu::updateCoins() {
    // The label is optional, so this test comes before the wallet lookup: a menu without a label
    // does not need a wallet here.
    if (!coinsText) {
        return;
    }
    StoreScriptHandler* wallet = StoreScriptHandler::storeScript(runtime());
    if (wallet == nullptr) {
        throw engine::MissingReference("no live StoreScriptHandler to show the balance");
    }
    coinsText->setText(std::to_string(wallet->getTotalEarnedCoins()));
}

// Level 0 is always open: a negative stored number (set from outside the game) must not leave
// the menu without a level to play.
int LevelLaunchMenu::highestOpenLevel() {
    return std::max(0, keys::TotalLevelsUnlocked.read(runtime().store()));
}

void LevelLaunchMenu::showOpenLevels() {
    const int highestOpen = highestOpenLevel();
    for (size_t level = 0; level < levelButtons.size(); ++level) {
        // An empty slot is skipped but keeps its index, so later buttons still match their level
        // numbers. With five buttons and highestOpen 2, levels 0 to 2 show and 3 and 4 hide.
        if (levelButtons[level]) {
            levelButtons[level]->setActive(static_cast<int>(level) <= highestOpen);
        }
    }
}

void LevelLaunchMenu::playLevel(int level) {
    const int highestOpen = highestOpenLevel();
    // The number is tested here as well as by hiding buttons, since playLevel is a registered
    // operation and can be called with any number.
    if (level < 0 || level > highestOpen) {
        log().warning(runtime().describe(*this) + ": playLevel: level " + std::to_string(level) +
                      " is not open (levels 0 to " + std::to_string(highestOpen) +
                      " are); staying in the menu");
        return;
    }
    // Written before the routine starts, so the number is in the store before the scene load is
    // requested.
    keys::SelectedLevel.write(runtime().store(), level);
    startRoutine(loadGameplay());
}

engine::Routine LevelLaunchMenu::loadGameplay() {
    if (loadingPanel) {
        loadingPanel->setActive(true);
    }
    const auto load = runtime().loadScene(gameplayScene, engine::LoadMode::Background);
    // A null, finished or cancelled load ends the loop; without the cancelled test a load that
    // never finishes would keep the routine waiting.
    while (load != nullptr && !load->done() && !load->cancelled()) {
        const float progress = load->progress();
        if (loadingText) {
            // The cast drops the fraction, so a progress of 0.459 reads 45%.
            loadingText->setText(std::to_string(static_cast<int>(progress * 100.0f)) + "%");
        }
        if (loadingBar) {
            loadingBar->setFillAmount(progress);
        }
        // Gives control back until the next frame; without it the loop would hold up the frame it
        // runs in.
        co_await engine::nextFrame();
    }
}

} // namespace game
