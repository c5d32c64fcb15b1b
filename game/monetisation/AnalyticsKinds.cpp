/*
 * Makes two component classes known to the engine's kind registry, so that their state and
 * operations can be reached by string. The one function visible outside, registerAnalyticsKinds,
 * passes the registry it is given to two local helpers, and each helper adds one kind with a chain
 * of calls. The strings are a contract with scene data, while the member pointers beside them are
 * checked by the compiler: renaming a method breaks the build here, but changing a string breaks
 * whatever data still uses the old one.
 */
#include "engine/scene/kinds.h"
#include "game/kinds.h"
#include "game/monetisation/Analytics.h"
#include "game/monetisation/ToolKit_Firebase_Events.h"

namespace game {

namespace {

// Operations cover the set-up, the log, the events and the diagnostics. The two push-message
// handlers and LogTaskCompletion have no entry, so they stay callable from C++ alone.
void describeAnalytics(engine::KindRegistry& registry) {
    // A property is given just a getter that returns a copy, whereas a field is given the member
    // pointer itself. State that the component maintains, such as the set-up flags and the log, is
    // therefore exposed without a way to write it through its entry. The log limit belongs to the
    // class, so its getter ignores the object, and the status enum is turned into an int.
    registry.add<Analytics>("Analytics")
        .property("deviceId", [](const Analytics& a) { return a.deviceId; })
        .field("controlsScrollViewVector", &Analytics::controlsScrollViewVector)
        .field("scrollViewVector", &Analytics::scrollViewVector)
        .property("logText", [](const Analytics& a) { return a.logText; })
        .property("kMaxLogSize", [](const Analytics&) { return Analytics::kMaxLogSize; })
        .property("dependencyStatus",
                  [](const Analytics& a) { return static_cast<int>(a.dependencyStatus); })
        .property("firebaseInitialized", [](const Analytics& a) { return a.firebaseInitialized; })
        .property("isFirebaseInitialized",
                  [](const Analytics& a) { return a.isFirebaseInitialized; })
        .field("topic", &Analytics::topic)
        .op("InIt", &Analytics::InIt)
        .op("InitializeFirebase", &Analytics::InitializeFirebase)
        .op("DebugLog", &Analytics::DebugLog)
        .op("Splash_Screen_Event", &Analytics::Splash_Screen_Event)
        .op("Main_Menu_Screen_Event", &Analytics::Main_Menu_Screen_Event)
        .op("Character_Selection_Screen_Event", &Analytics::Character_Selection_Screen_Event)
        .op("Loading_Screen_Event", &Analytics::Loading_Screen_Event)
        .op("Gameplay_Screen_Event", &Analytics::Gameplay_Screen_Event)
        .op("GameComplete_Screen_Event", &Analytics::GameComplete_Screen_Event)
        .op("GameEnd_Screen_Event", &Analytics::GameEnd_Screen_Event)
        .op("GameFailed_Screen_Event", &Analytics::GameFailed_Screen_Event)
        .op("GameRevive_Event", &Analytics::GameRevive_Event)
        .op("GamePaused_Screen_Event", &Analytics::GamePaused_Screen_Event)
        .op("Shop_Screen_Event", &Analytics::Shop_Screen_Event)
        .op("Setting_Screen_Event", &Analytics::Setting_Screen_Event)
        .op("Exit_Screen_Event", &Analytics::Exit_Screen_Event)
        .op("Garage_Screen_Event", &Analytics::Garage_Screen_Event)
        .op("LevelSelection_Screen_Event", &Analytics::LevelSelection_Screen_Event)
        .op("Mode_Screen_Event", &Analytics::Mode_Screen_Event)
        .op("Weather_Screen_Event", &Analytics::Weather_Screen_Event)
        .op("Enviorment_Screen_Event", &Analytics::Enviorment_Screen_Event)
        .op("Difficulity_Screen_Event", &Analytics::Difficulity_Screen_Event)
        .op("Modes_Start_Level_Event", &Analytics::Modes_Start_Level_Event)
        .op("Modes_End_Level_Event", &Analytics::Modes_End_Level_Event)
        .op("Start_Level_Event", &Analytics::Start_Level_Event)
        .op("End_Level_Event", &Analytics::End_Level_Event)
        .op("LevelNumber_Event", &Analytics::LevelNumber_Event)
        .op("Score_Event", &Analytics::Score_Event)
        .op("Carrer_Modes_Event", &Analytics::Carrer_Modes_Event)
        .op("Cargo_Modes_Event", &Analytics::Cargo_Modes_Event)
        .op("Start_NewLEVEl_Event", &Analytics::Start_NewLEVEl_Event)
        .op("Total_LevelHurdles_Event", &Analytics::Total_LevelHurdles_Event)
        .op("Total_LevelEnemy_Event", &Analytics::Total_LevelEnemy_Event)
        .op("Boos_Level_Event", &Analytics::Boos_Level_Event)
        .op("AnalyticsLogin", &Analytics::AnalyticsLogin)
        .op("AnalyticsProgress", &Analytics::AnalyticsProgress)
        .op("AnalyticsScore", &Analytics::AnalyticsScore)
        .op("AnalyticsGroupJoin", &Analytics::AnalyticsGroupJoin)
        .op("AnalyticsLevelUp", &Analytics::AnalyticsLevelUp)
        .op("ResetAnalyticsData", &Analytics::ResetAnalyticsData)
        .op("DisplayAnalyticsInstanceId", &Analytics::DisplayAnalyticsInstanceId)
        .op("ToggleTokenOnInit", &Analytics::ToggleTokenOnInit)
        .op("Toggle_Token_On_Init", &Analytics::Toggle_Token_On_Init)
        .op("Subscribe", &Analytics::Subscribe)
        .op("Unsubscribe", &Analytics::Unsubscribe)
        .op("GetToken", &Analytics::GetToken)
        .op("DeleteToken", &Analytics::DeleteToken);
}

void describeScreenEvents(engine::KindRegistry& registry) {
    // The extra argument pairs names with enum values by position: "GarageScreen" stands at index
    // 2 and so means the value 2. Reordering that list would silently change which event a scene's
    // name selects.
    registry.add<ToolKit_Firebase_Events>("ToolKit_Firebase_Events")
        .field("FirebaseEvents", &ToolKit_Firebase_Events::FirebaseEvents,
               ToolKit_Firebase_Events::eventNames());
}

} // namespace

// Neither helper depends on what the other adds, so their order is free. A further kind for this
// group needs its own describe function and a call here.
void registerAnalyticsKinds(engine::KindRegistry& registry) {
    describeAnalytics(registry);
    describeScreenEvents(registry);
}

} // namespace game
