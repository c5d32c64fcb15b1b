/*
 * Runs browsing, buying and choosing in the character store. Everything turns on currentSelected,
 * which is at once the index into objectSelected, the character number priced by the wallet and
 * the number in the stored ownership flag. The start brings it into range before anything uses it,
 * and each step then refreshes the arrows and the buy or select controls. Ownership is read back
 * from the settings store rather than kept in a member, while prices and the balance come through
 * the live wallet.
 */
#include "game/frontend/SelectionStoreHandler.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/store/settings_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/common/LoadingView.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/MenuServices.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StoreScriptHandler.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace game {

namespace {

// Where the store leaves to, by position in the build's scene list.
constexpr int kBackBuildPosition = 2;
constexpr int kSelectBuildPosition = 4;

} // namespace

void SelectionStoreHandler::describe(engine::KindRegistry& registry) {
    using S = SelectionStoreHandler;
    registry.add<S>("SelectionStoreHandler")
        .field("objectSelected", &S::objectSelected)
        .field("currentSelected", &S::currentSelected)
        .field("leftButton", &S::leftButton)
        .field("rightButton", &S::rightButton)
        .field("selectPlayer", &S::selectPlayer)
        .field("buyPlayer", &S::buyPlayer)
        .field("costOfPlayer", &S::costOfPlayer)
        .field("notEnoughCoins", &S::notEnoughCoins)
        .field("costOfPlayerText", &S::costOfPlayerText)
        .field("UserCoinsText", &S::UserCoinsText)
        .field("LoadingBar", &S::LoadingBar)
        .field("loading_Text", &S::loading_Text)
        .field("loadingPanel", &S::loadingPanel)
        .op("delayedLeftRightState", &S::delayedLeftRightState)
        .op("checkUnlockedState", &S::checkUnlockedState)
        .op("leftRightState", &S::leftRightState)
        .op("buyProduct", &S::buyProduct)
        .op("updateCoins", &S::updateCoins)
        .op("UnlockAllGuns", &S::UnlockAllGuns)
        .op("selectedPlayer", &S::selectedPlayer)
        .op("LoadScene", &S::LoadScene)
        .op("BackBtn", &S::BackBtn)
        .op("PlayButtonClickSound", &S::PlayButtonClickSound);
}

// [SECTION] Runtime hooks

void SelectionStoreHandler::onStart() {
    // Must come first: the steps below use currentSelected as a character number.
    keepSelectionInList();
    engine::SettingsStore& store = runtime().store();
    // Written before the controls are worked out below, so a first visit that starts on character
    // 0 already offers it for selection.
    if (readUnlockedPlayer(store, 0) == 0) {
        writeUnlockedPlayer(store, 0, 1);
    }
    // The balance label would otherwise show the scene's text until the first purchase.
    runtime().guarded(*this, "start", [this] { updateCoins(); });
    delayedLeftRightState();
}

// A start outside the list would show, price and sell a character that is not there.
void SelectionStoreHandler::keepSelectionInList() {
    // An empty list gives 0 rather than -1, because std::clamp needs its upper bound no lower than
    // its lower one. With three characters last is 2, so a start of 7 becomes 2 and a start of -1
    // becomes 0.
    const int last = std::max(0, characterCount() - 1);
    if (currentSelected >= 0 && currentSelected <= last) {
        return;
    }
    const int from = currentSelected;
    currentSelected = std::clamp(currentSelected, 0, last);
    log().warning(runtime().describe(*this) + ": currentSelected " + std::to_string(from) +
                  " is outside objectSelected (0 to " + std::to_string(last) + "); starting on " +
                  std::to_string(currentSelected));
    // Reached only when the index was moved, since the scene's own visibility then belongs to
    // another index. Empty entries are skipped.
    for (int i = 0; i < characterCount(); ++i) {
        if (objectSelected[static_cast<size_t>(i)]) {
            objectSelected[static_cast<size_t>(i)]->setActive(i == currentSelected);
        }
    }
}

// [SECTION] Arrows and the shown character

int SelectionStoreHandler::characterCount() const {
    return static_cast<int>(objectSelected.size());
}

// Only called with `currentSelected` inside the list: the start and the steps keep it there.
void SelectionStoreHandler::showCurrent(bool shown) {
    objectSelected[static_cast<size_t>(currentSelected)]->setActive(shown);
}

void SelectionStoreHandler::delayedLeftRightState() {
    // With three characters, index 0 shows only the right arrow, 1 shows both and 2 only the left.
    // A single character shows neither.
    leftButton->setActive(currentSelected > 0);
    rightButton->setActive(currentSelected < characterCount() - 1);
    checkUnlockedState();
}

void SelectionStoreHandler::checkUnlockedState() {
    const bool owned = readUnlockedPlayer(runtime().store(), currentSelected) == 1;
    costOfPlayer->setActive(!owned);
    buyPlayer->setActive(!owned);
    selectPlayer->setActive(owned);
    // The price is looked up only for a character still to be bought, so an owned one missing from
    // the price table logs no warning.
    if (!owned) {
        costOfPlayerText->setText(std::to_string(
            liveWallet(runtime(), "show the price").returnCostOfProduct(currentSelected)));
    }
}

void SelectionStoreHandler::leftRightState(bool temp) {
    // The step is tested before anything changes, so a refused one leaves the shown character and
    // its controls as they were. The list does not wrap round.
    const int next = currentSelected + (temp ? 1 : -1);
    if (next < 0 || next >= characterCount()) {
        log().warning(runtime().describe(*this) + ": leftRightState(" + (temp ? "true" : "false") +
                      "): no character " + (temp ? "after " : "before ") +
                      std::to_string(currentSelected) + "; staying on it");
        return;
    }
    // showCurrent acts on currentSelected, so the old character must be hidden before the index
    // moves and the new one shown after.
    showCurrent(false);
    currentSelected = next;
    delayedLeftRightState();
    showCurrent(true);
}

// [SECTION] Coins and ownership

void SelectionStoreHandler::buyProduct() {
    StoreScriptHandler& coins = liveWallet(runtime(), "buy the character");
    // This only rereads the balance and tests it; the coins are taken below. It also answers false
    // for a character with no price entry.
    if (!coins.buyCurrentProduct(currentSelected)) {
        notEnoughCoins->setActive(true);
        return;
    }
    const int balance = coins.getTotalEarnedCoins();
    const int price = coins.returnCostOfProduct(currentSelected);
    // Subtracted in 64 bits and then held to the int range: 500 coins less a price of 200 leaves
    // 300.
    const int left = StoreScriptHandler::clampBalance(std::int64_t{balance} - price);
    // The coins paid and the character bought reach the file together or not at all.
    engine::SettingsBatch purchase;
    keys::TotalCoinsEarned.write(purchase, left);
    purchase.setInt(unlockedPlayerKey(currentSelected), 1);
    runtime().store().commit(purchase);
    // The batch goes past setTotalEarnedCoins, so the wallet's cached balance is brought into line
    // here, after the commit.
    coins.totalEarnedCoins = left;

    costOfPlayer->setActive(false);
    buyPlayer->setActive(false);
    selectPlayer->setActive(true);
    updateCoins();
}

void SelectionStoreHandler::updateCoins() {
    UserCoinsText->setText(
        std::to_string(liveWallet(runtime(), "show the balance").getTotalEarnedCoins()));
}

void SelectionStoreHandler::UnlockAllGuns() {
    for (int i = 0; i < characterCount(); ++i) {
        writeUnlockedPlayer(runtime().store(), i, 1);
    }
    // Only the shown character's controls need refreshing; the arrows depend on position, not on
    // ownership.
    checkUnlockedState();
}

// [SECTION] Leaving the store

void SelectionStoreHandler::selectedPlayer() {
    // Stored before the load starts. Ownership is not tested here: checkUnlockedState shows the
    // select control only for an owned character.
    keys::currentSelectedPlayer.write(runtime().store(), currentSelected);
    startRoutine(LoadScene());
}

engine::Routine SelectionStoreHandler::LoadScene() {
    return loadBehindPanel(runtime(), {loadingPanel, loading_Text, LoadingBar},
                           kSelectBuildPosition);
}

void SelectionStoreHandler::BackBtn() {
    runtime().loadScene(kBackBuildPosition, engine::LoadMode::Background);
}

void SelectionStoreHandler::PlayButtonClickSound() {
    liveSoundManager(runtime(), "play the click").playButtonClickSound();
}

} // namespace game
