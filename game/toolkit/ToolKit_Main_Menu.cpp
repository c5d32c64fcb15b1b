/*
 * Moves the player between menu screens by switching one scene object off and another on, with no
 * record of the current screen. Each button that changes screen therefore names both the one it
 * leaves and the one it opens, and assumes the first is showing. The choice buttons also write
 * their number to the runtime's store before moving on; the back buttons write nothing. Quitting
 * and opening web addresses go to the device services.
 */
#include "game/toolkit/ToolKit_Main_Menu.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "game/common/StoredKeys.h"

namespace game {

namespace {

// Uses the reference unchecked, as hide does, so the screens an operation names must be set in the
// scene first.
void show(engine::Ref<engine::SceneObject>& screen) {
    screen->setActive(true);
}

void hide(engine::Ref<engine::SceneObject>& screen) {
    screen->setActive(false);
}

} // namespace

// [SECTION] Main panel

void ToolKit_Main_Menu::ToolKit_Main_Menu_Play_Btn() {
    // Goes to the mode screen, the first of the chain; nothing is stored until a choice is made
    // there.
    hide(toolKit_Main_Menu_Main_Menu_Screen);
    show(toolKit_Main_Menu_Mode_Menu_Screen);
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_Settings_Btn() {
    hide(toolKit_Main_Menu_Main_Menu_Screen);
    show(toolKit_Main_Menu_Settings_Menu_Screen);
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_Settings_Back_Btn() {
    show(toolKit_Main_Menu_Main_Menu_Screen);
    hide(toolKit_Main_Menu_Settings_Menu_Screen);
}

// Only asks for confirmation: the game quits from the yes button, and the back button returns to
// the main panel.
void ToolKit_Main_Menu::ToolKit_Main_Menu_Exit_Btn() {
    hide(toolKit_Main_Menu_Main_Menu_Screen);
    show(toolKit_Main_Menu_Exit_Menu_Screen);
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_Exit_Back_Btn() {
    show(toolKit_Main_Menu_Main_Menu_Screen);
    hide(toolKit_Main_Menu_Exit_Menu_Screen);
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_Exit_Yes_Btn() {
    runtime().model<engine::DeviceServices>().quit();
}

// Like the other two address buttons, this leaves the current screen as it is.
void ToolKit_Main_Menu::ToolKit_Main_Menu_Rate_Us_Btn() {
    open(toolKit_Main_Menu_Rate_Us_URL);
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_More_Games_Btn() {
    open(toolKit_Main_Menu_More_Games_URL);
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_Privacy_Policy_Btn() {
    open(toolKit_Main_Menu_Privacy_Policy_URL);
}

// The addresses are scene data: the device's opener takes http and https only, never through a
// shell, does nothing for an empty one and logs any other.
void ToolKit_Main_Menu::open(const std::string& address) {
    runtime().model<engine::DeviceServices>().openAddress(address);
}

// [SECTION] Choice screens

void ToolKit_Main_Menu::ToolKit_Main_Menu_Mode_Btn(int id) {
    // The choice is stored as it comes, with no range check, before the next screen opens.
    // Choosing again after going back replaces the earlier number.
    keys::Mode.write(runtime().store(), id);
    hide(toolKit_Main_Menu_Mode_Menu_Screen);
    show(toolKit_Main_Menu_Weather_Menu_Screen);
}

// The mode screen is the first in the chain, so back leads to the main panel, not to another
// choice.
void ToolKit_Main_Menu::ToolKit_Main_Menu_Mode_Back_Btn() {
    show(toolKit_Main_Menu_Main_Menu_Screen);
    hide(toolKit_Main_Menu_Mode_Menu_Screen);
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_Weather_Btn(int id) {
    keys::Weather.write(runtime().store(), id);
    hide(toolKit_Main_Menu_Weather_Menu_Screen);
    show(toolKit_Main_Menu_Enviorment_Menu_Screen);
}

// Returns one step, to the mode screen, and leaves the stored mode and any stored weather in
// place.
void ToolKit_Main_Menu::ToolKit_Main_Menu_Weather_Back_Btn() {
    hide(toolKit_Main_Menu_Weather_Menu_Screen);
    show(toolKit_Main_Menu_Mode_Menu_Screen);
}

// Each choice has a key of its own, so picking an environment does not disturb the stored mode or
// weather.
void ToolKit_Main_Menu::ToolKit_Main_Menu_Enviorment_Btn(int id) {
    keys::Enviorment.write(runtime().store(), id);
    show(toolKit_Main_Menu_Difficulity_Menu_Screen);
    hide(toolKit_Main_Menu_Enviorment_Menu_Screen);
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_Enviorment_Back_Btn() {
    show(toolKit_Main_Menu_Weather_Menu_Screen);
    hide(toolKit_Main_Menu_Enviorment_Menu_Screen);
}

// The last choice of the chain: it opens the garage screen, which no operation of this class hides
// again.
void ToolKit_Main_Menu::ToolKit_Main_Menu_Difficulity_Btn(int id) {
    keys::Difficulity.write(runtime().store(), id);
    show(toolKit_Main_Menu_Garge_Menu_Screen);
    hide(toolKit_Main_Menu_Difficulity_Menu_Screen);
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_Difficulity_Back_Btn() {
    show(toolKit_Main_Menu_Enviorment_Menu_Screen);
    hide(toolKit_Main_Menu_Difficulity_Menu_Screen);
}

// Fields and operations are registered under the members' exact spelling, Garge, Enviorment and
// Difficulity included, so keep the string and the member in step when renaming either. The open
// method is left out, since it is reached only through the three address buttons.
void ToolKit_Main_Menu::describe(engine::KindRegistry& registry) {
    using M = ToolKit_Main_Menu;
    registry.add<M>("ToolKit_Main_Menu")
        .field("toolKit_Main_Menu_Privacy_Policy_URL", &M::toolKit_Main_Menu_Privacy_Policy_URL)
        .field("toolKit_Main_Menu_More_Games_URL", &M::toolKit_Main_Menu_More_Games_URL)
        .field("toolKit_Main_Menu_Rate_Us_URL", &M::toolKit_Main_Menu_Rate_Us_URL)
        .field("toolKit_Main_Menu_Main_Menu_Screen", &M::toolKit_Main_Menu_Main_Menu_Screen)
        .field("toolKit_Main_Menu_Settings_Menu_Screen", &M::toolKit_Main_Menu_Settings_Menu_Screen)
        .field("toolKit_Main_Menu_Exit_Menu_Screen", &M::toolKit_Main_Menu_Exit_Menu_Screen)
        .field("toolKit_Main_Menu_Mode_Menu_Screen", &M::toolKit_Main_Menu_Mode_Menu_Screen)
        .field("toolKit_Main_Menu_Weather_Menu_Screen", &M::toolKit_Main_Menu_Weather_Menu_Screen)
        .field("toolKit_Main_Menu_Enviorment_Menu_Screen",
               &M::toolKit_Main_Menu_Enviorment_Menu_Screen)
        .field("toolKit_Main_Menu_Difficulity_Menu_Screen",
               &M::toolKit_Main_Menu_Difficulity_Menu_Screen)
        .field("toolKit_Main_Menu_Garge_Menu_Screen", &M::toolKit_Main_Menu_Garge_Menu_Screen)
        .field("toolKit_Main_Menu_Levels_Menu_Screen", &M::toolKit_Main_Menu_Levels_Menu_Screen)
        .field("toolKit_Main_Menu_Store_Menu_Screen", &M::toolKit_Main_Menu_Store_Menu_Screen)
        .field("toolKit_Main_Menu_CoinShop_Menu_Screen", &M::toolKit_Main_Menu_CoinShop_Menu_Screen)
        .field("toolKit_Main_Menu_Loading_Menu_Screen", &M::toolKit_Main_Menu_Loading_Menu_Screen)
        .op("ToolKit_Main_Menu_Play_Btn", &M::ToolKit_Main_Menu_Play_Btn)
        .op("ToolKit_Main_Menu_Settings_Btn", &M::ToolKit_Main_Menu_Settings_Btn)
        .op("ToolKit_Main_Menu_Settings_Back_Btn", &M::ToolKit_Main_Menu_Settings_Back_Btn)
        .op("ToolKit_Main_Menu_Exit_Btn", &M::ToolKit_Main_Menu_Exit_Btn)
        .op("ToolKit_Main_Menu_Exit_Back_Btn", &M::ToolKit_Main_Menu_Exit_Back_Btn)
        .op("ToolKit_Main_Menu_Exit_Yes_Btn", &M::ToolKit_Main_Menu_Exit_Yes_Btn)
        .op("ToolKit_Main_Menu_Rate_Us_Btn", &M::ToolKit_Main_Menu_Rate_Us_Btn)
        .op("ToolKit_Main_Menu_More_Games_Btn", &M::ToolKit_Main_Menu_More_Games_Btn)
        .op("ToolKit_Main_Menu_Privacy_Policy_Btn", &M::ToolKit_Main_Menu_Privacy_Policy_Btn)
        .op("ToolKit_Main_Menu_Mode_Btn", &M::ToolKit_Main_Menu_Mode_Btn)
        .op("ToolKit_Main_Menu_Mode_Back_Btn", &M::ToolKit_Main_Menu_Mode_Back_Btn)
        .op("ToolKit_Main_Menu_Weather_Btn", &M::ToolKit_Main_Menu_Weather_Btn)
        .op("ToolKit_Main_Menu_Weather_Back_Btn", &M::ToolKit_Main_Menu_Weather_Back_Btn)
        .op("ToolKit_Main_Menu_Enviorment_Btn", &M::ToolKit_Main_Menu_Enviorment_Btn)
        .op("ToolKit_Main_Menu_Enviorment_Back_Btn", &M::ToolKit_Main_Menu_Enviorment_Back_Btn)
        .op("ToolKit_Main_Menu_Difficulity_Btn", &M::ToolKit_Main_Menu_Difficulity_Btn)
        .op("ToolKit_Main_Menu_Difficulity_Back_Btn", &M::ToolKit_Main_Menu_Difficulity_Back_Btn);
}

} // namespace game
