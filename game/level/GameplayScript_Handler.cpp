/*
 * Runs one level from loading to its outcome. onCreate publishes the controller in the runtime's
 * globals; onStart then reads the stored level, switches on its model, and starts the loading
 * screen and, except on level 0, the convoy. Play is steered through the clock's time scale: the
 * dialogs set it to 0 and the buttons that leave them set it back to 1. An outcome passes through
 * levelFail_CompleteStatus, which lets the first one through, to a dialog that saves progress
 * before asking for ads, and is then recorded. The settings store carries the level and the ad
 * flags across scene reloads.
 */
#include "game/level/GameplayScript_Handler.h"

#include "engine/anim/animator.h"
#include "engine/input/input_model.h"
#include "engine/path/path_container.h"
#include "engine/path/path_mover.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/combat/CameraEffect.h"
#include "game/combat/Convey.h"
#include "game/combat/Player.h"
#include "game/combat/VIP.h"
#include "game/common/LoadingView.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/level/LevelModel_Handler.h"
#include "game/level/TimerScript.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/Analytics.h"

#include <cstdint>
#include <string>

namespace game {

namespace {

// These empty structs are keys into the runtime's globals; `type` names the value kept under the
// key. The values live with the runtime and so outlast a single scene.
struct LiveGameplayController {
    using type = engine::Ref<GameplayScript_Handler>;
};
struct LevelOutcomes {
    using type = LevelOutcomeRecord;
};

// Added once per physics step, so an empty bar needs about 334 steps to fill.
constexpr float kLoadingBarStep = 0.003f;
constexpr double kOutcomeDelay = 2.0;
constexpr double kCountUpStepSeconds = 0.01;
constexpr int64_t kCountUpStep = 25;
constexpr double kAudioDelay = 4.0;
constexpr float kGameplayVolume = 0.45f;

} // namespace

// Returns null when no controller is live, so callers have to test the result.
GameplayScript_Handler* GameplayScript_Handler::gsh(engine::Runtime& runtime) {
    return runtime.globals().get<LiveGameplayController>().get();
}

// The record is read-only for callers; recordOutcome is where its count goes up.
const LevelOutcomeRecord& GameplayScript_Handler::outcomes(engine::Runtime& runtime) {
    return runtime.globals().get<LevelOutcomes>();
}

// Scene data and scene events refer to fields and operations by these strings, so renaming a C++
// member must leave its string as it is.
void GameplayScript_Handler::describe(engine::KindRegistry& registry) {
    using G = GameplayScript_Handler;
    auto kind = registry.add<G>("GameplayScript_Handler");
    kind.field("CE", &G::CE)
        .field("Therm", &G::Therm)
        .field("isTherm", &G::isTherm)
        .field("lerpDuration", &G::lerpDuration)
        .field("blur", &G::blur)
        .field("Environment", &G::Environment)
        .field("SHOOT", &G::SHOOT)
        .field("AUDIO", &G::AUDIO)
        .field("Googles", &G::Googles)
        .field("AdWAitPanel", &G::AdWAitPanel)
        .field("gun", &G::gun)
        .field("forward_Transform", &G::forward_Transform)
        .field("backward_Transform", &G::backward_Transform)
        .field("on_off", &G::on_off)
        .field("cars", &G::cars)
        .field("path", &G::path)
        .field("isTurning", &G::isTurning)
        .field("Convey", &G::Convey)
        .field("dummyConvey", &G::dummyConvey)
        .field("objDialoug", &G::objDialoug)
        .field("objText", &G::objText)
        .field("gpButtons", &G::gpButtons)
        .field("loadingScreen", &G::loadingScreen)
        .field("loadingScreenDisplayTime", &G::loadingScreenDisplayTime)
        .field("LoadingImage", &G::LoadingImage)
        .field("Isloading", &G::Isloading)
        .field("loading_Text", &G::loading_Text)
        .field("pauseScreen", &G::pauseScreen)
        .field("failedScreen", &G::failedScreen)
        .field("completeScreen", &G::completeScreen)
        .field("Levels", &G::Levels)
        .field("displayAdOnce", &G::displayAdOnce)
        .field("primaryObjectives", &G::primaryObjectives)
        .field("levelCompleteTest", &G::levelCompleteTest)
        .field("levelFailedTest", &G::levelFailedTest)
        .field("selectedLevel", &G::selectedLevel)
        .field("unlockedLevel", &G::unlockedLevel)
        .field("skipCutScene", &G::skipCutScene)
        .field("totalCoinsEarned", &G::totalCoinsEarned)
        .field("timerText", &G::timerText)
        .field("spawnedLevel", &G::spawnedLevel)
        .field("currentLevelModel", &G::currentLevelModel)
        .field("totalCoins", &G::totalCoins)
        .field("rewardedAd", &G::rewardedAd)
        .field("spinnerImage", &G::spinnerImage)
        .field("timeToBeAlotedAfterRewardedVideo", &G::timeToBeAlotedAfterRewardedVideo)
        .field("timeBar", &G::timeBar)
        .field("gameAds", &G::gameAds)
        .op("spawnLevel", &G::spawnLevel)
        .op("startMove", &G::startMove)
        .op("loadingScreenHandler", &G::loadingScreenHandler)
        .op("ObjectiveDialoug", &G::ObjectiveDialoug)
        .op("OK", &G::OK)
        .op("skipButtonPressed", &G::skipButtonPressed)
        .op("hideButtons", &G::hideButtons)
        .op("showButtons", &G::showButtons)
        .op("pauseGameDialoug", &G::pauseGameDialoug)
        .op("resumeGameplay", &G::resumeGameplay)
        .op("restartGame", &G::restartGame)
        .op("LoadScene", &G::LoadScene)
        .op("home", &G::home)
        .op("Googgle_on_off", &G::Googgle_on_off)
        .op("ThermalEffect", &G::ThermalEffect)
        .op("SOUNDON", &G::SOUNDON)
        .op("plays", &G::plays)
        .op("Sound", &G::Sound)
        .op("playButtonSound", &G::playButtonSound)
        .op("displayTimerScript", &G::displayTimerScript)
        .op("levelFail_CompleteStatus", &G::levelFail_CompleteStatus)
        .op("levelFail_CompleteStatusEvent", &G::levelFail_CompleteStatusEvent)
        .op("levelCompleteDialoug", &G::levelCompleteDialoug)
        .op("levelFailedDialoug", &G::levelFailedDialoug)
        .op("delayedTotalCoinAdder", &G::delayedTotalCoinAdder)
        .op("next", &G::next)
        .op("VideoRewarded", &G::VideoRewarded)
        .property("outcomeStarted", [](const G& g) { return g.outcomeStarted(); });
    // The builder is kept in `kind` so that the ad operations can be added to the same
    // registration.
    addAdCallPoints(kind);
}

// [SECTION] Runtime hooks

void GameplayScript_Handler::onCreate() {
    // The time scale belongs to the runtime's clock, not to the scene, so a level must not inherit
    // the 0 that a dialog may have left.
    setTimeScale(1.0f);
    // A handle to a controller of an unloaded scene reads empty, so the fresh one takes over.
    auto& live = runtime().globals().get<LiveGameplayController>();
    // The first live controller keeps the place; a second one in the same scene does not replace
    // it.
    if (!live) {
        live = refTo(*this);
    }
    hideButtons();
}

void GameplayScript_Handler::onStart() {
    if (Environment) {
        Environment->setActive(true);
    }
    engine::SettingsStore& store = runtime().store();
    selectedLevel = keys::SelectedLevel.read(store);
    unlockedLevel = keys::TotalLevelsUnlocked.read(store);
    // With 10 models the valid levels are 0 to 9, and a stored 10 falls back to 0. The check has
    // to come before spawnLevel, because levelObject throws on a level outside the list. With an
    // empty list even level 0 throws there.
    if (selectedLevel < 0 || selectedLevel >= static_cast<int>(Levels.size())) {
        // Unlock and next read the stored level, so it must name the level that is played.
        runtime().log().warning(object().path() + ": GameplayScript_Handler: stored \"" +
                                std::string(keys::SelectedLevel.name) + "\" " +
                                std::to_string(selectedLevel) + " is not a level of Levels (" +
                                std::to_string(Levels.size()) + " models); starting level 0");
        selectedLevel = 0;
        keys::SelectedLevel.write(store, 0);
    }
    if (keys::ComingFromGP.read(store) == 0) {
        keys::ComingFromGP.write(store, 1);
    }
    // A convoy stopped in an earlier level must not keep this level's wheels still.
    Convey::StopWheels(runtime()) = false;
    // Must precede loadingScreenHandler, which reads currentLevelModel after its wait.
    spawnLevel(selectedLevel);
    startRoutine(loadingScreenHandler());
    // Levels above 0 send the convoy off at once, while the loading screen is still up. Level 0
    // leaves the convoy alone, enables SHOOT and plays the menu music at volume 0.
    if (selectedLevel != 0) {
        if (SoundManager* sound = SoundManager::soundManager(runtime())) {
            sound->playGameplaySounds(kGameplayVolume);
        }
        startMove();
    } else {
        if (SoundManager* sound = SoundManager::soundManager(runtime())) {
            sound->playMainMenuSounds(0.0f);
        }
        SHOOT->setEnabled(true);
    }
    sendStartEvents();
}

void GameplayScript_Handler::onUpdate() {
    if (!isTherm) {
        return;
    }
    // `lerpDuration` acts as a rate, the blur lost per second, and not as a length of time. From
    // 1.0 down to a `blur` of 0.25 at a rate of 0.5, the fade takes 1.5 s. The last step may end
    // slightly below `blur`, by less than one frame's worth.
    if (CE->m_BlurAmount > blur) {
        CE->m_BlurAmount -= lerpDuration * runtime().clock().deltaTime();
    } else {
        isTherm = false;
    }
}

void GameplayScript_Handler::onLateUpdate() {
    if (runtime().model<engine::InputModel>().backKeyPressed()) {
        pauseGameDialoug();
    }
}

void GameplayScript_Handler::onPhysicsStep() {
    if (!Isloading) {
        return;
    }
    LoadingImage->setFillAmount(LoadingImage->fillAmount() + kLoadingBarStep);
    // The exact comparison relies on setFillAmount capping the value at 1, since steps of 0.003
    // from an empty bar go from about 0.999 to 1.002.
    if (LoadingImage->fillAmount() == 1.0f) {
        Isloading = false;
    }
}

// [SECTION] Start and play

engine::SceneObject& GameplayScript_Handler::levelObject(int level) const {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (level < 0 || level >= static_cast<int>(Levels.size())) {
        throw engine::SceneDataError("Levels has no level " + std::to_string(level) + " (it has " +
                                     std::to_string(Levels.size()) + ")");
    }
    return *Levels[static_cast<size_t>(level)];
}

// The model already stands in the scene and is only switched on, so nothing is created. Models of
// other levels are left as they are.
void GameplayScript_Handler::spawnLevel(int temp) {
    engine::SceneObject& model = levelObject(temp);
    model.setActive(true);
    currentLevelModel = model.getRef<LevelModel_Handler>();
}

// Needs selectedLevel to be final, because the path is looked up from that level's model. The
// convoy is placed at the spawn point before it is switched on, so it does not come up at its old
// position.
void GameplayScript_Handler::startMove() {
    const engine::SceneObject& spawn = *LevelModel_Handler::LMH(runtime())->spawnPoint;
    Convey->transform().setPosition(spawn.transform().position());
    Convey->transform().setRotation(spawn.transform().rotation());
    Convey->setActive(true);
    engine::SceneObject* track = levelObject(selectedLevel).child(0);
    // A level without children gives a null track, and a first child without a path container
    // gives an empty reference; both end in the exception below.
    path = track != nullptr ? track->getRef<engine::PathContainer>() : nullptr;
    if (!path) {
        throw engine::MissingReference("missing reference: level " + std::to_string(selectedLevel) +
                                       " has no path container on its first child");
    }
    for (const auto& car : cars) {
        // The path is set first because startMove is what sets the car going along it.
        car->setPath(path);
        car->startMove();
    }
}

engine::Routine GameplayScript_Handler::loadingScreenHandler() {
    loadingScreen->setActive(true);
    co_await engine::seconds(loadingScreenDisplayTime);
    loadingScreen->setActive(false);
    // Without a cutscene the objective opens straight away. With one, this routine does not open
    // it.
    if (!currentLevelModel->containsCutScene) {
        ObjectiveDialoug();
        co_return;
    }
    hideButtons();
    startRoutine(currentLevelModel->cutSceneCalled());
    // The skip button comes halfway through: for a cutscene of 20 s it appears after 10 s.
    co_await engine::seconds(currentLevelModel->cutSceneDuration * 0.5f);
    skipCutScene->setActive(true);
}

void GameplayScript_Handler::ObjectiveDialoug() {
    // The flag makes the dialog open once per controller, so repeated calls neither pause the game
    // nor ask for the ad again.
    if (primaryObjectives) {
        return;
    }
    primaryObjectives = true;
    objDialoug->setActive(true);
    objText->setText(currentLevelModel->primaryObjective);
    // Everything on scaled time now stands still until OK sets the scale back to 1.
    setTimeScale(0.0f);
    const int objectiveAd = keys::objectiveAd.read(runtime().store());
    Applovin_Hide_MREC_Ad();
    // Restarting a level or ending one stores 1 in this key, so the objective shown after that
    // reload comes without the interstitial.
    if (objectiveAd == 0) {
        // Its waits run on scaled time: the interstitial comes only once OK resumes the game.
        startRoutine(Applovin_Show_Intertial_Wait(0));
    }
    Applovin_Show_GamePlay_Banner_Ad();
}

void GameplayScript_Handler::OK() {
    gameAds = keys::ad.read(runtime().store());
    setTimeScale(1.0f);
    objDialoug->setActive(false);
    Applovin_Hide_MREC_Ad();
    Applovin_Show_GamePlay_Banner_Ad();
}

void GameplayScript_Handler::skipButtonPressed() {
    playButtonSound();
    // Only raises a flag on the level model; the cutscene routine started by loadingScreenHandler
    // is not stopped from here.
    currentLevelModel->skipCutScene = true;
}

void GameplayScript_Handler::hideButtons() {
    for (const auto& button : gpButtons) {
        button->setActive(false);
    }
}

void GameplayScript_Handler::showButtons() {
    for (const auto& button : gpButtons) {
        button->setActive(true);
    }
}

// The screen opens and time stops before the ads are requested, so an exception from the
// interstitial still leaves the game properly paused.
void GameplayScript_Handler::pauseGameDialoug() {
    playButtonSound();
    pauseScreen->setActive(true);
    setTimeScale(0.0f);
    Applovin_Show_MainMenu_Banner_Ad();
    showFacadeInterstitial();
    Applovin_Hide_MREC_Ad();
}

void GameplayScript_Handler::resumeGameplay() {
    playButtonSound();
    pauseScreen->setActive(false);
    setTimeScale(1.0f);
    Applovin_Hide_MREC_Ad();
    Applovin_Show_GamePlay_Banner_Ad();
}

// Both keys are written before the load starts, so the fresh controller finds them in its onStart
// and objective dialog. Time runs again first because the button is pressed from a paused dialog.
void GameplayScript_Handler::restartGame() {
    engine::SettingsStore& store = runtime().store();
    keys::ad.write(store, 1);
    playButtonSound();
    loadingScreen->setActive(true);
    setTimeScale(1.0f);
    keys::objectiveAd.write(store, 1);
    startRoutine(LoadScene());
    Applovin_Hide_MREC_Ad();
    Applovin_Show_GamePlay_Banner_Ad();
}

// Reloads the active scene by handing back the routine of loadBehindPanel; it waits for nothing
// itself, so the caller must start the result.
engine::Routine GameplayScript_Handler::LoadScene() {
    return loadBehindPanel(runtime(), {loadingScreen, loading_Text, LoadingImage},
                           runtime().activeSceneName());
}

void GameplayScript_Handler::home() {
    playButtonSound();
    loadingScreen->setActive(true);
    setTimeScale(1.0f);
    runtime().loadScene("MainMenu", engine::LoadMode::Background);
    Applovin_Hide_MREC_Ad();
    Applovin_Hide_GamePlay_Banner_Ad();
}

// Switches between two states: 0 puts the goggles on and moves the gun to the backward point, 1
// undoes both. Any other value does nothing. Only the gun's position changes, not its rotation.
void GameplayScript_Handler::Googgle_on_off() {
    if (on_off == 0) {
        Googles->setActive(true);
        gun->transform().setPosition(backward_Transform->transform().position());
        on_off = 1;
    } else if (on_off == 1) {
        Googles->setActive(false);
        gun->transform().setPosition(forward_Transform->transform().position());
        on_off = 0;
    }
}

void GameplayScript_Handler::ThermalEffect() {
    if (Therm == 0) {
        CE->setEnabled(true);
        isTherm = true;
        Therm = 1;
    } else if (Therm == 1) {
        CE->setEnabled(false);
        Therm = 0;
        // Back to full blur, so that the fade in onUpdate has its whole way to go the next time
        // the effect comes on.
        CE->m_BlurAmount = 1.0f;
        isTherm = false;
    }
}

void GameplayScript_Handler::SOUNDON() {
    if (SoundManager* sound = SoundManager::soundManager(runtime())) {
        sound->playGameplaySounds(kGameplayVolume);
    }
}

// Starts the routine for callers that cannot do so themselves.
void GameplayScript_Handler::plays() {
    startRoutine(Sound());
}

engine::Routine GameplayScript_Handler::Sound() {
    // Counted in scaled time, so a pause lengthens the delay.
    co_await engine::seconds(kAudioDelay);
    AUDIO->setActive(true);
}

void GameplayScript_Handler::playButtonSound() {
    if (SoundManager* sound = SoundManager::soundManager(runtime())) {
        sound->playButtonClickSound();
    }
}

void GameplayScript_Handler::displayTimerScript() {
    if (currentLevelModel->isTimeOn) {
        currentLevelModel->timerScript->object().setActive(true);
    }
}

// Null until onStart has spawned the level.
LevelModel_Handler* GameplayScript_Handler::returnLevelModelHandler() {
    return currentLevelModel.get();
}

// [SECTION] Outcome

engine::Routine GameplayScript_Handler::levelFail_CompleteStatus(bool temp) {
    // The first outcome wins. If the level fails and a completion arrives one second later, during
    // the wait below, the completion is logged and dropped. That is why the flag is set before the
    // wait and not after it.
    if (outcomeStarted_) {
        runtime().log().info(object().path() +
                             ": GameplayScript_Handler: the level has already ended; a later " +
                             (temp ? "completion" : "failure") + " is ignored");
        co_return;
    }
    outcomeStarted_ = true;
    hideButtons();
    // Scaled time again: pausing within these 2 s puts the dialog off until play resumes.
    co_await engine::seconds(kOutcomeDelay);
    if (temp) {
        levelCompleteDialoug();
    } else {
        levelFailedDialoug();
    }
}

// Starts the routine on this controller, for callers that only make a plain call.
void GameplayScript_Handler::levelFail_CompleteStatusEvent(bool temp) {
    startRoutine(levelFail_CompleteStatus(temp));
}

void GameplayScript_Handler::levelCompleteDialoug() {
    // The outcome is reported also when the unguarded interstitial request ends the dialog's
    // steps early: the dialog is open and the reward paid by then.
    try {
        openCompleteDialog();
    } catch (...) {
        // Counted here as well as on the normal way out, so one call records one outcome whichever
        // way it ends; the exception then goes on to the caller.
        recordOutcome(true);
        throw;
    }
    recordOutcome(true);
}

void GameplayScript_Handler::levelFailedDialoug() {
    // Same pattern as for a completion: the failure is recorded even when a step of the dialog
    // throws.
    try {
        openFailedDialog();
    } catch (...) {
        recordOutcome(false);
        throw;
    }
    recordOutcome(false);
}

// The order matters. Unlocking and paying come before the ad calls, so an exception from the
// interstitial cannot cost the player either of them. It would skip the MREC ad and the end event,
// which come after it.
void GameplayScript_Handler::openCompleteDialog() {
    if (SoundManager* sound = SoundManager::soundManager(runtime())) {
        sound->playLevelCompleteSound();
        sound->playGameplaySounds(0.0f);
    }
    setTimeScale(0.0f);
    completeScreen->setActive(true);
    engine::SettingsStore& store = runtime().store();
    keys::objectiveAd.write(store, 1);
    unlockNextLevel();
    payReward();
    Applovin_Show_MainMenu_Banner_Ad();
    showFacadeInterstitial();
    Applovin_Show_MREC_Ad();
    sendEndEvent();
}

void GameplayScript_Handler::openFailedDialog() {
    if (SoundManager* sound = SoundManager::soundManager(runtime())) {
        sound->playLevelFailedSound();
        // Replays the gameplay music at volume 0, so the result sound is heard without it.
        sound->playGameplaySounds(0.0f);
    }
    failedScreen->setActive(true);
    setTimeScale(0.0f);
    keys::objectiveAd.write(runtime().store(), 1);
    Applovin_Show_MainMenu_Banner_Ad();
    showFacadeInterstitial();
    Applovin_Show_MREC_Ad();
    sendFailedEvent();
}

// Counts up from 0 to the whole balance, not just the reward. A balance of 60 shows 0, 25, 50 and
// then 60 from the line after the loop, which is needed because the loop stops short of the total.
// A balance of 10000 takes 400 waits, at least 4 s.
engine::Routine GameplayScript_Handler::delayedTotalCoinAdder() {
    // The dialog holds the game paused, so the count-up runs on real time.
    for (int64_t i = 0; i < totalCoins; i += kCountUpStep) {
        co_await engine::realSeconds(kCountUpStepSeconds);
        totalCoinsEarned->setText(std::to_string(i));
    }
    totalCoinsEarned->setText(std::to_string(totalCoins));
}

void GameplayScript_Handler::next() {
    engine::SettingsStore& store = runtime().store();
    keys::ad.write(store, 1);
    playButtonSound();
    setTimeScale(1.0f);
    // Works from the stored level, the value that the reloaded scene will read. With 5 levels,
    // level 3 stores 4 and reloads the scene, while level 4 is the last and goes home.
    const int level = keys::SelectedLevel.read(store);
    if (level < static_cast<int>(Levels.size()) - 1) {
        keys::SelectedLevel.write(store, level + 1);
        runtime().loadScene(runtime().activeSceneName());
    } else {
        home();
    }
    Applovin_Hide_MREC_Ad();
    Applovin_Show_GamePlay_Banner_Ad();
}

void GameplayScript_Handler::VideoRewarded() {
    rewardedAd->setActive(false);
    spinnerImage->setFillAmount(0.0f);
}

void GameplayScript_Handler::unlockNextLevel() {
    engine::SettingsStore& store = runtime().store();
    const int played = keys::SelectedLevel.read(store);
    const int unlocked = keys::TotalLevelsUnlocked.read(store);
    // Only finishing the highest unlocked level opens another one. With 10 levels, playing 3 with
    // 3 unlocked stores 4, replaying 2 changes nothing, and 9 stays 9.
    if (played == unlocked && unlocked < static_cast<int>(Levels.size()) - 1) {
        keys::TotalLevelsUnlocked.write(store, unlocked + 1);
        unlockedLevel = unlocked + 1;
    }
}

// Without a wallet nothing is paid and the coin label is left alone.
void GameplayScript_Handler::payReward() {
    StoreScriptHandler* wallet = StoreScriptHandler::storeScript(runtime());
    if (wallet == nullptr) {
        return;
    }
    const int64_t reward = wallet->getRewardOfLevel(selectedLevel);
    const int64_t before = wallet->getTotalEarnedCoins();
    wallet->setTotalEarnedCoins(StoreScriptHandler::clampBalance(before + reward));
    // Measured from the balance itself, so it is what was really added: if clamping turns 990 plus
    // 50 into 1000, the trace reports 10.
    paid_ = wallet->getTotalEarnedCoins() - before;
    // Set before the count-up starts, since that routine reads it as its target.
    totalCoins = wallet->getTotalEarnedCoins();
    startRoutine(delayedTotalCoinAdder());
}

void GameplayScript_Handler::recordOutcome(bool complete) {
    // Counted whether or not tracing is on; only the detailed record below depends on the trace.
    ++runtime().globals().get<LevelOutcomes>().count;
    if (runtime().trace().enabled()) {
        // How the level went, for the balance report: the VIP's health, the gun's work.
        const VIP* vip = runtime().findFirst<VIP>();
        const Player* gun = runtime().findFirst<Player>();
        // A level without a VIP or a gun writes null for their values, so the record keeps the
        // same keys. The coins and the unlocked level come from the store and already include what
        // this outcome changed.
        runtime().trace().write(
            "outcome",
            {{"result", complete ? "complete" : "failed"},
             {"level", selectedLevel},
             {"coins", keys::TotalCoinsEarned.read(runtime().store())},
             {"paid", paid_},
             {"unlocked", keys::TotalLevelsUnlocked.read(runtime().store())},
             {"vipHealth", vip != nullptr ? nlohmann::ordered_json(vip->health) : nullptr},
             {"shots", gun != nullptr ? nlohmann::ordered_json(gun->shotsFired()) : nullptr},
             {"kills", gun != nullptr ? nlohmann::ordered_json(gun->kills()) : nullptr}});
    }
}

// Affects the whole runtime, not just this controller. Waits made with realSeconds go on
// regardless.
void GameplayScript_Handler::setTimeScale(float scale) {
    runtime().clock().setTimeScale(scale);
}

// [SECTION] Ads and analytics

void GameplayScript_Handler::showFacadeInterstitial() {
    // This request may throw, so callers put whatever must not be lost ahead of it.
    AdManager::Instance(runtime())->Applovin_Show_Intertial_Ad();
}

void GameplayScript_Handler::sendStartEvents() {
    Analytics& analytics = *AdManager::Instance(runtime())->VantorAnalytics;
    analytics.Gameplay_Screen_Event();
    analytics.Modes_Start_Level_Event(selectedLevel);
}

void GameplayScript_Handler::sendEndEvent() {
    // Runs after the ads in the complete dialog, so the event is missed if they throw, whereas
    // recordOutcome is not.
    AdManager::Instance(runtime())->VantorAnalytics->Modes_End_Level_Event(selectedLevel);
}

void GameplayScript_Handler::sendFailedEvent() {
    // Unlike the start and end events, this one carries no level number.
    AdManager::Instance(runtime())->VantorAnalytics->GameFailed_Screen_Event();
}

} // namespace game
