/*
 * Rebuilds the button list from the scene, hides the lock overlays of open levels and turns a
 * choice into a stored level number and a scene load. Both runtime hooks go through refresh, which
 * must refill Levels before initLevelSelection walks it. After that the overlay is the lock
 * itself: isOpen reads its active state back, and uses the number cached in totalLevelsUnlocked
 * for a button without an overlay. The first accepted choice sets loadBegun_, which ends all later
 * ones.
 */
#include "game/frontend/LevelSelection.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/common/LoadingView.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/MenuServices.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StoreScriptHandler.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

constexpr const char* kGameplayScene = "1.Gameplay";

// Gives the button's second child (index 1), or null when it has fewer than two. The size is
// tested first because the index would otherwise run past the end.
engine::SceneObject* overlayOf(const engine::SceneObject& button) {
    const auto children = button.children();
    return children.size() > LevelSelection::kOverlayChild ? children[LevelSelection::kOverlayChild]
                                                           : nullptr;
}

} // namespace

void LevelSelection::describe(engine::KindRegistry& registry) {
    using L = LevelSelection;
    registry.add<L>("LevelSelection")
        .field("ExtraPanel", &L::ExtraPanel)
        .field("mapselection", &L::mapselection)
        .field("Playerselection", &L::Playerselection)
        .field("extrapanelscript", &L::extrapanelscript)
        .field("levelSelection", &L::levelSelection)
        .field("levelsParent", &L::levelsParent)
        .field("Levels", &L::Levels)
        .field("totalLevelsUnlocked", &L::totalLevelsUnlocked)
        .field("UserCoinsText", &L::UserCoinsText)
        .field("LoadingBar", &L::LoadingBar)
        .field("loading_Text", &L::loading_Text)
        .field("loadingPanel", &L::loadingPanel)
        .op("initLevelSelection", &L::initLevelSelection)
        .op("selectLevel", &L::selectLevel)
        .op("PlayButtonClickSound", &L::PlayButtonClickSound)
        .op("updateCoins", &L::updateCoins)
        .op("BackBtn", &L::BackBtn)
        .op("UnlockAllLevels", &L::UnlockAllLevels)
        .op("LoadScene", &L::LoadScene);
}

// [SECTION] Refresh

void LevelSelection::onEnable() {
    refresh();
}

void LevelSelection::onStart() {
    refresh();
}

// May run again at no harm: the list is rebuilt from empty, and hiding an overlay that is already
// hidden leaves it hidden.
void LevelSelection::refresh() {
    rebuildLevels();
    initLevelSelection();
}

void LevelSelection::rebuildLevels() {
    // Without the clear, a second refresh would list each button twice. The order of the children
    // becomes the level number, so moving a child in the scene changes which level it starts.
    Levels.clear();
    for (engine::SceneObject* button : levelsParent->children()) {
        Levels.push_back(button->ref());
    }
}

void LevelSelection::initLevelSelection() {
    totalLevelsUnlocked = keys::TotalLevelsUnlocked.read(runtime().store());
    reportButtonsWithoutOverlay();
    // Both ends are limited. With 10 buttons a stored -3 gives 0 and a stored 12 gives 9; with no
    // buttons the result is -1 and the loop below does not run.
    const int lastOpen =
        std::min(std::max(totalLevelsUnlocked, 0), static_cast<int>(Levels.size()) - 1);
    // Buttons after lastOpen are not touched, so their overlays keep the state they had.
    for (int level = 0; level <= lastOpen; ++level) {
        if (engine::SceneObject* overlay = overlayOf(*Levels[static_cast<size_t>(level)])) {
            overlay->setActive(false);
        }
    }
}

// Level 0 carries no overlay by design; any later button without one is named once.
void LevelSelection::reportButtonsWithoutOverlay() {
    // The flag is set when a warning is written and not before, so a complete list is checked
    // again at the next refresh and a later gap is still reported.
    if (reportedMissingOverlays_) {
        return;
    }
    std::string missing;
    for (size_t level = 1; level < Levels.size(); ++level) {
        if (overlayOf(*Levels[level]) == nullptr) {
            // The separator goes before each number but the first, which gives a list such as "3,
            // 7".
            missing += (missing.empty() ? "" : ", ") + std::to_string(level);
        }
    }
    if (!missing.empty()) {
        reportedMissingOverlays_ = true;
        log().warning(runtime().describe(*this) + ": level buttons " + missing +
                      " of levelsParent have no lock overlay (child 1); each is open when its "
                      "number is at most the stored TotalLevelsUnlocked");
    }
}

// Any level but 0 must be a valid index into Levels, as it is used here without a range test;
// selectLevel tests the range before it calls this.
bool LevelSelection::isOpen(int level) const {
    if (level == 0) {
        return true;
    }
    if (const engine::SceneObject* overlay = overlayOf(*Levels[static_cast<size_t>(level)])) {
        return !overlay->activeSelf();
    }
    // Compares with the number read by the last initLevelSelection, not with the store, so a
    // change in the store counts after the next refresh.
    return level <= totalLevelsUnlocked;
}

// [SECTION] Choosing a level

void LevelSelection::selectLevel(int temp) {
    const std::string self = runtime().describe(*this);
    // Nothing in this class clears loadBegun_, so after one accepted choice it holds for the life
    // of the component.
    if (loadBegun_) {
        log().info(self + ": selectLevel(" + std::to_string(temp) +
                   ") ignored: the gameplay scene is already loading");
        return;
    }
    if (temp < 0 || temp >= static_cast<int>(Levels.size())) {
        log().warning(self + ": selectLevel(" + std::to_string(temp) + ") has no level button (" +
                      std::to_string(Levels.size()) + " buttons); nothing happens");
        return;
    }
    if (!isOpen(temp)) {
        return;
    }
    // The level is stored and the flag set before the routine starts, so both are in place when
    // the load begins.
    keys::SelectedLevel.write(runtime().store(), temp);
    loadBegun_ = true;
    startRoutine(LoadScene());
}

// Run directly as an operation, this loads the scene without storing a level or setting
// loadBegun_; selectLevel does both.
engine::Routine LevelSelection::LoadScene() {
    return loadBehindPanel(runtime(), {loadingPanel, loading_Text, LoadingBar}, kGameplayScene);
}

// [SECTION] Other controls

void LevelSelection::PlayButtonClickSound() {
    liveSoundManager(runtime(), "play the click").playButtonClickSound();
}

void LevelSelection::updateCoins() {
    // Without a wallet liveWallet throws before setText runs, so the label keeps its old text.
    UserCoinsText->setText(
        std::to_string(liveWallet(runtime(), "show the balance").getTotalEarnedCoins()));
}

void LevelSelection::BackBtn() {
    ExtraPanel->setActive(true);
    extrapanelscript->setActive(true);
    mapselection->setActive(true);
    Playerselection->setActive(false);
    levelSelection->setActive(false);
    object().setActive(false);
}

void LevelSelection::UnlockAllLevels() {
    // The key holds the highest open level and not a count, so 10 buttons store 9. The call below
    // reads it back and hides the overlays at once.
    keys::TotalLevelsUnlocked.write(runtime().store(), static_cast<int>(Levels.size()) - 1);
    initLevelSelection();
}

} // namespace game
