/*
 * Carries out the shared actions of a scripted level, most of them called from outside by name or
 * through `instance`. Character operations go through `currentPlayer`, so a bad `playerNumber`
 * stops them before they touch anything. Timed operations are thin wrappers that start a routine
 * or schedule a named call, and the state they need is read once the wait is over. A task button
 * press joins the parts: it advances the level's task list, hides the button and raises the two
 * pending events. Coins and the level's outcome are handed on to the wallet and the gameplay
 * controller.
 */
#include "game/level/LevelManager.h"

#include "engine/anim/animator.h"
#include "engine/anim/timeline_player.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/globals.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/TaskHandeler.h"

#include <string>

namespace game {

namespace {

// Key type for the runtime's globals: the slot it selects holds a reference to the director, so
// each runtime has its own.
struct LiveDirector {
    using type = engine::Ref<LevelManager>;
};

constexpr const char* kMotherLine = "Mother camera setting chnage";
constexpr const char* kKidsLine = "Kids camera setting chnage";

// Turns a missing controller into an exception that names the calling operation, so callers can
// use the reference unchecked.
GameplayScript_Handler& liveController(engine::Runtime& runtime, std::string_view what) {
    GameplayScript_Handler* controller = GameplayScript_Handler::gsh(runtime);
    if (controller == nullptr) {
        throw engine::MissingReference("no live GameplayScript_Handler (gsh) for " +
                                       std::string(what));
    }
    return *controller;
}

TaskHandeler& taskListOf(engine::SceneObject& level, std::string_view what) {
    TaskHandeler* tasks = level.get<TaskHandeler>();
    if (tasks == nullptr) {
        throw engine::MissingReference(level.path() + " carries no TaskHandeler for " +
                                       std::string(what));
    }
    return *tasks;
}

} // namespace

LevelManager* LevelManager::instance(engine::Runtime& runtime) {
    return runtime.globals().get<LiveDirector>().get();
}

// These strings are the names the fields and operations are registered under. WatchAndWin and
// TaskButtonPress schedule two of the operations by the same text, so a rename has to change both
// places.
void LevelManager::describe(engine::KindRegistry& registry) {
    using L = LevelManager;
    registry.add<L>("LevelManager")
        .field("scoreText", &L::scoreText)
        .field("environemnt", &L::environemnt)
        .field("fadeScreen", &L::fadeScreen)
        .field("screenUi", &L::screenUi)
        .field("taskDisc", &L::taskDisc)
        .field("player", &L::player)
        .field("playerNumber", &L::playerNumber)
        .field("playerUi", &L::playerUi)
        .field("playerCam", &L::playerCam)
        .field("TaskButton", &L::TaskButton)
        .field("TaskDelay1", &L::TaskDelay1)
        .field("triggerEvent1", &L::triggerEvent1)
        .field("TaskDelay2", &L::TaskDelay2)
        .field("triggerEvent2", &L::triggerEvent2)
        .field("extraAssets", &L::extraAssets)
        .field("pickUpSound", &L::pickUpSound)
        .field("pathSound", &L::pathSound)
        .field("sceneTriger", &L::sceneTriger)
        .field("RewadedVideoFlag", &L::RewadedVideoFlag)
        .field("rewadedVideoFlag", &L::rewadedVideoFlag)
        .op("ScoreUpdate", &L::ScoreUpdate)
        .op("PlayerDisable", &L::PlayerDisable)
        .op("PlayerEnable", &L::PlayerEnable)
        .op("PlayerDisableDelay", &L::PlayerDisableDelay)
        .op("PlayerEnableDelay", &L::PlayerEnableDelay)
        .op("ScreenUIEnable", &L::ScreenUIEnable)
        .op("ScreenUIDisable", &L::ScreenUIDisable)
        .op("FadeScreen", &L::FadeScreen)
        .op("TaskButtonEnable", &L::TaskButtonEnable)
        .op("TaskButtonPress", &L::TaskButtonPress)
        .op("TaskButtonPressDelay", &L::TaskButtonPressDelay)
        .op("EnableTaskHandelerScript", &L::EnableTaskHandelerScript)
        .op("PlayerUIDisable", &L::PlayerUIDisable)
        .op("PlayerUIEnable", &L::PlayerUIEnable)
        .op("PlayPickUpSound", &L::PlayPickUpSound)
        .op("PlayPathSound", &L::PlayPathSound)
        .op("ChangePlayerCOntroller", &L::ChangePlayerCOntroller)
        .op("WatchAndWin", &L::WatchAndWin)
        .op("UpdateRewardVideoFlag", &L::UpdateRewardVideoFlag)
        .op("RewadedVideoSuccess", &L::RewadedVideoSuccess)
        .op("LevelCompleteWithDelay", &L::LevelCompleteWithDelay)
        .op("LevelCompleteCalling", &L::LevelCompleteCalling);
}

// [SECTION] Runtime hooks

void LevelManager::onCreate() {
    // Published on creation, so the director can be found before its own onStart runs. A director
    // created later in the same runtime replaces this one.
    runtime().globals().get<LiveDirector>() = engine::refTo(*this);
    environemnt->setActive(true);
}

void LevelManager::onStart() {
    ScoreUpdate();
}

// [SECTION] Coins

void LevelManager::ScoreUpdate() {
    // The balance comes from the store and not from a field, so every call shows what is stored at
    // that moment.
    const std::string balance = std::to_string(keys::TotalCoinsEarned.read(runtime().store()));
    for (const auto& label : scoreText) {
        label->text = balance;
    }
}

// Works as a gate: an accepted call clears the flag and schedules its return, and calls made in
// between do nothing, so they don't extend the wait.
void LevelManager::WatchAndWin() {
    if (!rewadedVideoFlag) {
        return;
    }
    rewadedVideoFlag = false;
    schedule("UpdateRewardVideoFlag", kWatchAndWinRearm);
}

void LevelManager::UpdateRewardVideoFlag() {
    rewadedVideoFlag = true;
}

// Adds the coins through the wallet, so a balance of 250 becomes 350. Without a wallet it throws
// before anything changes. The labels are refreshed last because ScoreUpdate reads the balance
// afresh, and a missing director only skips that refresh.
void LevelManager::RewadedVideoSuccess() {
    StoreScriptHandler* wallet = StoreScriptHandler::storeScript(runtime());
    if (wallet == nullptr) {
        throw engine::MissingReference(
            "no coin wallet (StoreScriptHandler) for RewadedVideoSuccess");
    }
    wallet->setTotalEarnedCoins(wallet->getTotalEarnedCoins() + kRewardedVideoCoins);
    if (LevelManager* director = instance(runtime())) {
        director->ScoreUpdate();
    }
}

// [SECTION] Characters

engine::SceneObject* LevelManager::currentPlayer(std::string_view what) {
    // Negative numbers are tested before the cast to size_t, which would turn -1 into a huge
    // index. With two characters 0 and 1 pass, while 2 logs the warning and gives null; an empty
    // list rejects every number.
    if (playerNumber < 0 || playerNumber >= static_cast<int>(player.size())) {
        log().warning(object().path() + ": LevelManager: " + std::string(what) + ": playerNumber " +
                      std::to_string(playerNumber) + " names no character of " + "player (" +
                      std::to_string(player.size()) + "); the characters stay as they are");
        return nullptr;
    }
    return &*player[static_cast<size_t>(playerNumber)];
}

void LevelManager::placeCurrentPlayer(const engine::SceneObject& spawn, std::string_view what) {
    if (engine::SceneObject* character = currentPlayer(what)) {
        character->transform().setPosition(spawn.transform().position());
        character->transform().setRotation(spawn.transform().rotation());
    }
}

void LevelManager::PlayerDisable(float delay) {
    startRoutine(PlayerDisableDelay(delay));
}

void LevelManager::PlayerEnable(float delay) {
    startRoutine(PlayerEnableDelay(delay));
}

// The character is looked up after the wait, so a change of `playerNumber` during the delay
// decides who is hidden.
engine::Routine LevelManager::PlayerDisableDelay(float delay) {
    co_await engine::seconds(delay);
    setPlayerShown(false, "PlayerDisable");
}

engine::Routine LevelManager::PlayerEnableDelay(float delay) {
    // Logged before the wait, with the number as it is at the call; any number other than 0 gives
    // the kids line.
    log().info(playerNumber == 0 ? kMotherLine : kKidsLine);
    co_await engine::seconds(delay);
    setPlayerShown(true, "PlayerEnable");
}

// Switches character, controls and camera together. With no current character it returns first, so
// the shared camera and controls keep their state too.
void LevelManager::setPlayerShown(bool shown, std::string_view what) {
    engine::SceneObject* character = currentPlayer(what);
    if (character == nullptr) {
        return;
    }
    character->setActive(shown);
    scalePlayerUi(shown ? 1.0f : 0.0f);
    playerCam->setActive(shown);
}

void LevelManager::PlayerUIDisable() {
    scalePlayerUi(0.0f);
}

void LevelManager::PlayerUIEnable() {
    scalePlayerUi(1.0f);
}

void LevelManager::scalePlayerUi(float scale) {
    // Hides the controls by scaling them to zero, which leaves their object active; 1 restores
    // full size, whatever scale they had before.
    playerUi->transform().setLocalScale(glm::vec3(scale));
}

// A number that names no character is only a warning here, but a character without an Animator
// throws.
void LevelManager::ChangePlayerCOntroller(engine::AssetRef<engine::AnimatorController> controller) {
    engine::SceneObject* character = currentPlayer("ChangePlayerCOntroller");
    if (character == nullptr) {
        return;
    }
    engine::Animator* animator = character->get<engine::Animator>();
    if (animator == nullptr) {
        throw engine::MissingReference(character->path() +
                                       " carries no Animator for ChangePlayerCOntroller");
    }
    animator->setController(controller);
}

// [SECTION] Task panel, fade and sounds

void LevelManager::ScreenUIEnable() {
    screenUi->setActive(true);
}

void LevelManager::ScreenUIDisable() {
    screenUi->setActive(false);
}

void LevelManager::FadeScreen() {
    fadeScreen->play();
}

void LevelManager::PlayPickUpSound() {
    pickUpSound->play();
}

void LevelManager::PlayPathSound() {
    // The path sound is optional: an empty reference makes the call do nothing.
    if (pathSound) {
        pathSound->play();
    }
}

// [SECTION] Pending task action

void LevelManager::TaskButtonEnable(float delay, const engine::SceneEvent& triEvent, float delay2,
                                    const engine::SceneEvent& triEvent2) {
    // There is room for one pending action, so a second offer before the press replaces the first
    // one's delays and events.
    TaskButton->setActive(true);
    TaskDelay1 = delay;
    triggerEvent1 = triEvent;
    TaskDelay2 = delay2;
    triggerEvent2 = triEvent2;
}

// Runs the pending action in a fixed order: new task, button hidden, first event, then the second
// event after TaskDelay2. The controller and the task list are looked up first, so if either is
// missing it throws with the button still showing and no event raised.
void LevelManager::TaskButtonPress() {
    GameplayScript_Handler& controller = liveController(runtime(), "TaskButtonPress");
    taskListOf(*controller.Levels.at(static_cast<size_t>(controller.selectedLevel)),
               "TaskButtonPress")
        .StartNewTask(TaskDelay1);
    log().info("TaskButtonPress");
    // One press runs one action: the button comes back only when a zone offers it again.
    if (TaskButton) {
        // Hidden before the first event is raised, so a listener that offers a new action at once
        // keeps its button visible.
        TaskButton->setActive(false);
    }
    triggerEvent1.raise();
    schedule("TaskButtonPressDelay", TaskDelay2);
}

void LevelManager::TaskButtonPressDelay() {
    triggerEvent2.raise();
}

void LevelManager::EnableTaskHandelerScript() {
    GameplayScript_Handler& controller = liveController(runtime(), "EnableTaskHandelerScript");
    // Takes the level from the store, while TaskButtonPress uses the controller's selectedLevel.
    // `at` throws for an index outside Levels, and a negative level fails the same way because the
    // cast makes it huge.
    const int level = keys::SelectedLevel.read(runtime().store());
    taskListOf(*controller.Levels.at(static_cast<size_t>(level)), "EnableTaskHandelerScript")
        .setEnabled(true);
}

// [SECTION] Delayed completion

void LevelManager::LevelCompleteWithDelay(float delay) {
    startRoutine(LevelCompleteCalling(delay));
}

engine::Routine LevelManager::LevelCompleteCalling(float delay) {
    co_await engine::seconds(delay);
    // Looked up after the wait, so the outcome goes to the controller that is live by then; if
    // there is none, this throws.
    GameplayScript_Handler& controller = liveController(runtime(), "LevelCompleteCalling");
    // Started on the controller, not on this component, so the outcome routine belongs to the
    // object that runs it.
    controller.startRoutine(controller.levelFail_CompleteStatus(true));
}

} // namespace game
