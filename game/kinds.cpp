/*
 * Fills the registry it is given by calling the static `describe` of one component class after
 * another; no component is created on the way. registerGameKinds runs the group functions in a
 * fixed sequence and a group runs its classes from top to bottom, so the final order is that of
 * the groups, then that inside each group. Nothing is remembered between calls: the registry
 * reference is all that is handed on. A new class needs its header included here and a `describe`
 * call in one of the groups.
 */
#include "game/kinds.h"

#include "engine/scene/kinds.h"
#include "game/combat/ArmedEnemy.h"
#include "game/combat/Bomb.h"
#include "game/combat/CameraEffect.h"
#include "game/combat/CameraShake.h"
#include "game/combat/Convey.h"
#include "game/combat/Destination.h"
#include "game/combat/Detection.h"
#include "game/combat/Enemy.h"
#include "game/combat/Helicopter.h"
#include "game/combat/Indicator.h"
#include "game/combat/LookCamera.h"
#include "game/combat/Player.h"
#include "game/combat/Rotation.h"
#include "game/combat/SpeedManager.h"
#include "game/combat/Tyre.h"
#include "game/combat/VIP.h"
#include "game/combat/VIPDetection.h"
#include "game/combat/VipCanvas.h"
#include "game/combat/Waterflow.h"
#include "game/frontend/ExtraScreens.h"
#include "game/frontend/Fadein_out.h"
#include "game/frontend/InternetChecker.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/LoadingRotater.h"
#include "game/frontend/MainMenu_Ads.h"
#include "game/frontend/MainMenu_Manager.h"
#include "game/frontend/Optimizer.h"
#include "game/frontend/SafeAera.h"
#include "game/frontend/SceneLink.h"
#include "game/frontend/SelectionStoreHandler.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/Splash.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/frontend/TypeWriterScript.h"
#include "game/frontend/sPINNERUIROTATOR.h"
#include "game/level/CollosionEvents.h"
#include "game/level/DemoLevel.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelModel_Handler.h"
#include "game/level/LevelTimer.h"
#include "game/level/OnEnableDisable.h"
#include "game/level/TaskHandeler.h"
#include "game/level/TaskTriger.h"
#include "game/level/TimerScript.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/Analytics.h"
#include "game/monetisation/Ids.h"
#include "game/monetisation/NoVideoPopup.h"
#include "game/monetisation/ToolKit_Ads_Calling.h"
#include "game/monetisation/ToolKit_Firebase_Events.h"
#include "game/monetisation/VantorAdManager.h"
#include "game/toolkit/ToolKit_Controls.h"
#include "game/toolkit/ToolKit_Garage.h"
#include "game/toolkit/ToolKit_Main_Menu.h"
#include "game/toolkit/ToolKit_Optimizer.h"
#include "game/toolkit/ToolKit_Privacy_Policy.h"
#include "game/toolkit/ToolKit_Quality.h"
#include "game/toolkit/ToolKit_Slider_Value.h"
#include "game/toolkit/ToolKit_Splash.h"
#include "game/toolkit/Toolkit_Rotate.h"
#include "game/toolkit/Toolkit_Score.h"
#include "game/walking/CharacterControl.h"
#include "game/walking/GameManager.h"
#include "game/walking/Movement.h"
#include "game/walking/PlayerCamera.h"
#include "game/walking/PlayerMovement.h"
#include "game/walking/manger.h"

namespace game {

// The sequence of groups is part of the inheritance rule, because a base class may sit in another
// group than the class derived from it. As it stands, a walking kind can inherit a level kind, but
// a level kind cannot inherit a walking kind without a change of order. A new group function has
// to be called from here as well, or registerGameKinds will not reach its kinds.
void registerGameKinds(engine::KindRegistry& registry) {
    registerAdKinds(registry);
    registerAnalyticsKinds(registry);
    registerSplashKinds(registry);
    registerMenuKinds(registry);
    registerWalletAndSoundKinds(registry);
    registerUiBehaviourKinds(registry);
    registerLevelKinds(registry);
    registerConvoyKinds(registry);
    registerGunAndEffectsKinds(registry);
    registerEnemyKinds(registry);
    registerWalkingKinds(registry);
    registerToolkitKinds(registry);
}

// The calls are static, so the ad classes are described without an ad manager existing yet.
void registerAdKinds(engine::KindRegistry& registry) {
    AdManager::describe(registry);
    VantorAdManager::describe(registry);
    Ids::describe(registry);
    ToolKit_Ads_Calling::describe(registry);
    NoVideoPopup::describe(registry);
}

// Only the descriptions are registered at this point; no analytics event is sent by this function
// itself.
void registerAnalyticsKinds(engine::KindRegistry& registry) {
    Analytics::describe(registry);
    ToolKit_Firebase_Events::describe(registry);
}

void registerSplashKinds(engine::KindRegistry& registry) {
    Splash::describe(registry);
    InternetChecker::describe(registry);
}

void registerMenuKinds(engine::KindRegistry& registry) {
    MainMenu_Manager::describe(registry);
    MainMenu_Ads::describe(registry);
    ExtraScreens::describe(registry);
    LevelSelection::describe(registry);
    SceneLink::describe(registry);
    SelectionStoreHandler::describe(registry);
}

void registerWalletAndSoundKinds(engine::KindRegistry& registry) {
    StoreScriptHandler::describe(registry);
    SoundManager::describe(registry);
}

// These are small behaviours that act by themselves once their object runs, such as the typed text
// and the spinner, so most of what they expose is fields to set in the scene.
void registerUiBehaviourKinds(engine::KindRegistry& registry) {
    TypeWriterScript::describe(registry);
    Fadein_out::describe(registry);
    LoadingRotater::describe(registry);
    sPINNERUIROTATOR::describe(registry);
    SafeAera::describe(registry);
    Optimizer::describe(registry);
}

// Scenes combine kinds of this group: DemoLevel counts its enemies through the `disable` event of
// a CollosionEvents on each of them, and finishes through GameplayScript_Handler. All three must
// be registered for such a level to work.
void registerLevelKinds(engine::KindRegistry& registry) {
    GameplayScript_Handler::describe(registry);
    TimerScript::describe(registry);
    LevelTimer::describe(registry);
    LevelModel_Handler::describe(registry);
    LevelManager::describe(registry);
    TaskHandeler::describe(registry);
    TaskTriger::describe(registry);
    DemoLevel::describe(registry);
    CollosionEvents::describe(registry);
    OnEnableDisable::describe(registry);
}

// GameplayScript_Handler drives this group from outside: it clears the wheel stop of Convey at
// level start, and looks up the VIP when it traces an outcome.
void registerConvoyKinds(engine::KindRegistry& registry) {
    Convey::describe(registry);
    VIP::describe(registry);
    Destination::describe(registry);
    SpeedManager::describe(registry);
    VipCanvas::describe(registry);
    Tyre::describe(registry);
}

// Player is the gun whose shots and kills go into the outcome trace of GameplayScript_Handler.
void registerGunAndEffectsKinds(engine::KindRegistry& registry) {
    Player::describe(registry);
    CameraShake::describe(registry);
    CameraEffect::describe(registry);
    LookCamera::describe(registry);
    Waterflow::describe(registry);
    Rotation::describe(registry);
    Indicator::describe(registry);
}

// VIPDetection and Detection are separate classes with separate registrations, so a change to one
// of these calls does not cover the other.
void registerEnemyKinds(engine::KindRegistry& registry) {
    ArmedEnemy::describe(registry);
    Enemy::describe(registry);
    VIPDetection::describe(registry);
    Helicopter::describe(registry);
    Detection::describe(registry);
    Bomb::describe(registry);
}

// Check the base classes in the headers before moving a line within this group or into another
// one.
void registerWalkingKinds(engine::KindRegistry& registry) {
    PlayerMovement::describe(registry);
    PlayerCamera::describe(registry);
    CharacterControl::describe(registry);
    Movement::describe(registry);
    manger::describe(registry);
    GameManager::describe(registry);
}

// The prefix is spelt ToolKit_ in some of these classes and Toolkit_ in others, so search for them
// without regard to case.
void registerToolkitKinds(engine::KindRegistry& registry) {
    ToolKit_Splash::describe(registry);
    ToolKit_Privacy_Policy::describe(registry);
    ToolKit_Main_Menu::describe(registry);
    ToolKit_Garage::describe(registry);
    ToolKit_Quality::describe(registry);
    ToolKit_Controls::describe(registry);
    ToolKit_Slider_Value::describe(registry);
    ToolKit_Optimizer::describe(registry);
    Toolkit_Score::describe(registry);
    Toolkit_Rotate::describe(registry);
}

} // namespace game
