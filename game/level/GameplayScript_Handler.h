#pragma once
// The gameplay controller of "1.Gameplay": runs one level from the scene's opening until the
// player leaves it. It activates the selected level model, covers the start with the loading
// screen while the convoy already drives, leads into the cutscene or the objective dialog, owns
// the pause dialog, the gameplay buttons, the goggles and thermal toggles, and the exits. The
// level's outcome (the complete and failed dialogs, the reward, unlocking) lives here too.
//
// Other components reach the live controller through `gsh(runtime)`:
//
//   if (auto* g = game::GameplayScript_Handler::gsh(runtime())) {
//       g->startRoutine(g->levelFail_CompleteStatus(true));
//   }
//
// The first outcome of a level wins: once `levelFail_CompleteStatus` has begun on a controller,
// later requests are logged and ignored, so the reward is paid once and one dialog opens.

#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/monetisation/AdCallPoints.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Animator;
class KindRegistry;
class PathContainer;
class PathMover;
class Runtime;
class SceneObject;
class Text;
class UiImage;
} // namespace engine

namespace game {

class CameraEffect;
class LevelModel_Handler;

// The level outcomes the controllers of a runtime have reported, for tools (the command line's
// `--until outcome`); each one also writes an "outcome" line to the trace, with its details.
struct LevelOutcomeRecord {
    int count = 0;
};

class GameplayScript_Handler : public AdCallPoints {
public:
    static void describe(engine::KindRegistry& registry);

    // [SECTION] Fields, in the order the scene's designer sees them
    engine::Ref<CameraEffect> CE;
    int Therm = 0;
    bool isTherm = false;
    float lerpDuration = 1.0f;
    float blur = 0.0f;
    engine::Ref<engine::SceneObject> Environment;
    engine::Ref<engine::Animator> SHOOT;
    engine::Ref<engine::SceneObject> AUDIO;
    engine::Ref<engine::SceneObject> Googles;
    engine::Ref<engine::SceneObject> AdWAitPanel;
    engine::Ref<engine::SceneObject> gun;
    engine::Ref<engine::SceneObject> forward_Transform;
    engine::Ref<engine::SceneObject> backward_Transform;
    int on_off = 0;
    std::vector<engine::Ref<engine::PathMover>> cars;
    engine::Ref<engine::PathContainer> path;
    bool isTurning = false;
    engine::Ref<engine::SceneObject> Convey;
    engine::Ref<engine::SceneObject> dummyConvey;
    engine::Ref<engine::SceneObject> objDialoug;
    engine::Ref<engine::Text> objText;
    std::vector<engine::Ref<engine::SceneObject>> gpButtons;
    engine::Ref<engine::SceneObject> loadingScreen;
    float loadingScreenDisplayTime = 0.0f;
    engine::Ref<engine::UiImage> LoadingImage;
    bool Isloading = false;
    engine::Ref<engine::Text> loading_Text;
    engine::Ref<engine::SceneObject> pauseScreen;
    engine::Ref<engine::SceneObject> failedScreen;
    engine::Ref<engine::SceneObject> completeScreen;
    std::vector<engine::Ref<engine::SceneObject>> Levels;
    bool displayAdOnce = false;
    bool primaryObjectives = false;
    bool levelCompleteTest = false;
    bool levelFailedTest = false;
    int selectedLevel = 0;
    int unlockedLevel = 0;
    engine::Ref<engine::SceneObject> skipCutScene;
    engine::Ref<engine::Text> totalCoinsEarned;
    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::SceneObject> spawnedLevel;
    engine::Ref<LevelModel_Handler> currentLevelModel;
    int totalCoins = 0;
    engine::Ref<engine::SceneObject> rewardedAd;
    engine::Ref<engine::UiImage> spinnerImage;
    float timeToBeAlotedAfterRewardedVideo = 0.0f;
    engine::Ref<engine::SceneObject> timeBar;
    int gameAds = 0;

    // The live controller of this runtime, or null (none yet, or its scene has gone).
    static GameplayScript_Handler* gsh(engine::Runtime& runtime);
    // What the controllers of this runtime reported as outcomes.
    static const LevelOutcomeRecord& outcomes(engine::Runtime& runtime);

    // [SECTION] Start and play
    void spawnLevel(int temp);
    void startMove();
    engine::Routine loadingScreenHandler();
    void ObjectiveDialoug();
    void OK();
    void skipButtonPressed();
    void hideButtons();
    void showButtons();
    void pauseGameDialoug();
    void resumeGameplay();
    void restartGame();
    engine::Routine LoadScene();
    void home();
    void Googgle_on_off();
    void ThermalEffect();
    void SOUNDON();
    void plays();
    engine::Routine Sound();
    void playButtonSound();
    void displayTimerScript();
    LevelModel_Handler* returnLevelModelHandler();

    // [SECTION] Outcome
    engine::Routine levelFail_CompleteStatus(bool temp);
    void levelFail_CompleteStatusEvent(bool temp);
    void levelCompleteDialoug();
    void levelFailedDialoug();
    engine::Routine delayedTotalCoinAdder();
    void next();
    void VideoRewarded();

    // [SECTION] Ad call points: the family of AdCallPoints, with the rewarded request offered
    // to code and the wait routine's id-0 follow-up hiding the medium rectangle.
    using AdCallPoints::Applovin_Show_Rewarded_Ad;

    // True once an outcome routine has begun on this controller.
    bool outcomeStarted() const { return outcomeStarted_; }

    // [SECTION] Runtime hooks
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;
    void onPhysicsStep() override;

private:
    engine::Ref<engine::SceneObject>& adWaitPanel() override { return AdWAitPanel; }
    void setTimeScale(float scale);
    engine::SceneObject& levelObject(int level) const;
    void openCompleteDialog();
    void openFailedDialog();
    void unlockNextLevel();
    void payReward();
    void recordOutcome(bool complete);
    // The facade's own interstitial request, without a call point's guard around it.
    void showFacadeInterstitial();
    void sendStartEvents();
    void sendEndEvent();
    void sendFailedEvent();

    bool outcomeStarted_ = false;
    // The coins the complete dialog paid, for the outcome's trace line.
    int64_t paid_ = 0;
};

} // namespace game
