#pragma once
// The analytics object: sets up the analytics service once the ad wrapper asks (InIt), sends the
// game's events under their fixed names once that set-up has finished (before, they are dropped),
// and keeps a short diagnostic log of its own. It lives on the persistent object beside the ad
// facade, which holds it as `VantorAnalytics`.
//
// Every operation that reaches the analytics or push service (the set-up, the diagnostics, the
// push requests) does nothing until the player's consent is stored, saying so once per operation.

#include "engine/scene/component.h"
#include "engine/sdk/analytics_service.h"
#include "engine/sdk/push_service.h"
#include "engine/sdk/sdk_callbacks.h"
#include "engine/sdk/sdk_task.h"
#include "game/monetisation/ConsentGate.h"

#include <glm/glm.hpp>
#include <string>
#include <string_view>

namespace game {

class Analytics : public engine::Component {
public:
    static constexpr int kMaxLogSize = 16382;
    // DebugLog's scroll position: 2^31 as a float, scrolled to the end.
    static constexpr float kScrolledToEnd = 2147483648.0F;

    // The install's random identifier from the device services; the analytics user id.
    std::string deviceId;
    glm::vec2 controlsScrollViewVector{0.0F, 0.0F};
    glm::vec2 scrollViewVector{0.0F, 0.0F};
    // Newest line last; at most kMaxLogSize characters, whole lines only.
    std::string logText;
    engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;
    bool firebaseInitialized = false;
    // Every game event checks it: true once the set-up has finished.
    bool isFirebaseInitialized = false;
    std::string topic = "TestTopic";

    void onCreate() override;
    void onDestroy() override;

    // [SECTION] Set-up and support
    void InIt();
    void InitializeFirebase();
    void DebugLog(const std::string& s);
    // True only for a task that completed without fault or cancellation.
    bool LogTaskCompletion(const engine::TaskResult& task, const std::string& operation);
    // From InIt until the dependency check answers.
    bool dependencyCheckPending() const { return checkPending_; }

    // [SECTION] Push-message handlers
    void OnMessageReceived(const engine::PushMessage& message);
    void OnTokenReceived(const std::string& token);

    // [SECTION] Screen events
    void Splash_Screen_Event();
    void Main_Menu_Screen_Event();
    void Character_Selection_Screen_Event();
    void Loading_Screen_Event();
    void Gameplay_Screen_Event();
    void GameComplete_Screen_Event();
    void GameEnd_Screen_Event();
    void GameFailed_Screen_Event();
    void GameRevive_Event();
    void GamePaused_Screen_Event();
    void Shop_Screen_Event();
    void Setting_Screen_Event();
    void Exit_Screen_Event();
    void Garage_Screen_Event();
    void LevelSelection_Screen_Event();
    void Mode_Screen_Event();
    void Weather_Screen_Event();
    void Enviorment_Screen_Event();
    void Difficulity_Screen_Event();

    // [SECTION] Level and progress events
    void Modes_Start_Level_Event(int LevelNumber);
    void Modes_End_Level_Event(int LevelNumber);
    void Start_Level_Event(int LevelNumber);
    void End_Level_Event(int LevelNumber);
    void LevelNumber_Event(int levelnumber);
    void Score_Event(int score);
    void Carrer_Modes_Event();
    void Cargo_Modes_Event();
    void Start_NewLEVEl_Event();
    void Total_LevelHurdles_Event(int val);
    void Total_LevelEnemy_Event(int val);
    void Boos_Level_Event();

    // [SECTION] Diagnostics, not gated by the set-up
    void AnalyticsLogin();
    void AnalyticsProgress();
    void AnalyticsScore();
    void AnalyticsGroupJoin();
    void AnalyticsLevelUp();
    void ResetAnalyticsData();
    void DisplayAnalyticsInstanceId();
    void ToggleTokenOnInit();
    void Toggle_Token_On_Init();
    void Subscribe();
    void Unsubscribe();
    void GetToken();
    void DeleteToken();

    static void describe(engine::KindRegistry& registry);

private:
    engine::AnalyticsService& service() const;
    engine::PushService& push() const;
    // True once consent is stored; otherwise drops `request`.
    bool consented(std::string_view request);
    void dependenciesChecked(engine::DependencyStatus status);
    void registerPushHandlers();
    void unregisterPushHandlers();
    // Sends `name` when the set-up has finished; otherwise drops it.
    void sendIfReady(std::string_view name);
    // As sendIfReady, with a failed send written to the log instead of ending the operation.
    void sendGuarded(std::string_view name);
    void trimLog();

    engine::ListenerToken messageHandler_;
    engine::ListenerToken tokenHandler_;
    ConsentGate gate_;
    bool checkPending_ = false;
};

} // namespace game
