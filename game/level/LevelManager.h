#pragma once
// The level director of a scripted level: the one component of the gameplay scene that holds what
// the level's task list and trigger zones share. It owns the playable characters (one camera and
// one set of on-screen controls for all of them), the task panel and its description, the task
// button with the action pending on it, the fade timeline, the pick-up and path sounds, the coin
// labels and a delayed level completion. Task lists and zones reach it through `instance`:
//
//   if (game::LevelManager* director = game::LevelManager::instance(runtime())) {
//       director->TaskButtonEnable(delay1, trigerEvent1, delay2, trigerEvent2);
//   }
//
// The pending task action is the four fields TaskDelay1, triggerEvent1, TaskDelay2 and
// triggerEvent2: a zone fills them and TaskButtonPress runs them. A press hides the task button,
// so a second tap cannot end the next task at once; the pending fields stay until a zone writes
// new ones. A `playerNumber` that names no character is one warning, and the characters stay as
// they are.

#include "engine/scene/component.h"
#include "engine/scene/field_types.h"
#include "engine/time/routine.h"

#include <string_view>
#include <vector>

namespace engine {
class AnimatorController;
class AudioSource;
class KindRegistry;
class Runtime;
class Text;
class TimelinePlayer;
} // namespace engine

namespace game {

class LevelManager : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    // The director of the loaded scene, or null (none yet, or its scene has gone).
    static LevelManager* instance(engine::Runtime& runtime);

    // Coins a call of RewadedVideoSuccess adds.
    static constexpr int kRewardedVideoCoins = 100;
    // Seconds of scaled time WatchAndWin stays disarmed after it was accepted.
    static constexpr float kWatchAndWinRearm = 4.0f;

    // [SECTION] Fields, in the order the scene's designer sees them
    std::vector<engine::Ref<engine::Text>> scoreText;
    engine::Ref<engine::SceneObject> environemnt;
    engine::Ref<engine::TimelinePlayer> fadeScreen;
    engine::Ref<engine::SceneObject> screenUi;
    engine::Ref<engine::Text> taskDisc;
    std::vector<engine::Ref<engine::SceneObject>> player;
    int playerNumber = 0;
    engine::Ref<engine::SceneObject> playerUi;
    engine::Ref<engine::SceneObject> playerCam;
    engine::Ref<engine::SceneObject> TaskButton;
    float TaskDelay1 = 0.0f;
    engine::SceneEvent triggerEvent1;
    float TaskDelay2 = 0.0f;
    engine::SceneEvent triggerEvent2;
    engine::Ref<engine::SceneObject> extraAssets;
    engine::Ref<engine::AudioSource> pickUpSound;
    engine::Ref<engine::AudioSource> pathSound;
    std::vector<engine::Ref<engine::SceneObject>> sceneTriger;
    bool RewadedVideoFlag = true;
    bool rewadedVideoFlag = true;

    // [SECTION] Operations
    void ScoreUpdate();
    void PlayerDisable(float delay);
    void PlayerEnable(float delay);
    engine::Routine PlayerDisableDelay(float delay);
    engine::Routine PlayerEnableDelay(float delay);
    void ScreenUIEnable();
    void ScreenUIDisable();
    void FadeScreen();
    void TaskButtonEnable(float delay, const engine::SceneEvent& triEvent, float delay2,
                          const engine::SceneEvent& triEvent2);
    void TaskButtonPress();
    void TaskButtonPressDelay();
    void EnableTaskHandelerScript();
    void PlayerUIDisable();
    void PlayerUIEnable();
    void PlayPickUpSound();
    void PlayPathSound();
    void ChangePlayerCOntroller(engine::AssetRef<engine::AnimatorController> controller);
    void WatchAndWin();
    void UpdateRewardVideoFlag();
    void RewadedVideoSuccess();
    void LevelCompleteWithDelay(float delay);
    engine::Routine LevelCompleteCalling(float delay);

    // The current character, `player[playerNumber]`, or null with one warning naming `what`
    // when the number names no character.
    engine::SceneObject* currentPlayer(std::string_view what);
    // Puts the current character at `spawn`'s position, then gives it `spawn`'s rotation.
    void placeCurrentPlayer(const engine::SceneObject& spawn, std::string_view what);

    // [SECTION] Runtime hooks
    void onCreate() override;
    void onStart() override;

private:
    void setPlayerShown(bool shown, std::string_view what);
    void scalePlayerUi(float scale);
};

} // namespace game
