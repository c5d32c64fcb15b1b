#pragma once
// The template main menu: a main panel (play, settings, exit, rate-us, more-games and privacy
// buttons) and behind play a chain of four choice screens, mode, weather, environment and
// difficulty, that ends at the garage. Each choice stores the number its button passes under a
// key of its own; nothing reads the choices back. Every operation is bound to a button. The three
// web addresses go to the device's opener, which opens http and https addresses only.

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

#include <string>

namespace game {

class ToolKit_Main_Menu : public engine::Component {
public:
    std::string toolKit_Main_Menu_Privacy_Policy_URL;
    std::string toolKit_Main_Menu_More_Games_URL;
    std::string toolKit_Main_Menu_Rate_Us_URL;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Main_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Settings_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Exit_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Mode_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Weather_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Enviorment_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Difficulity_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Garge_Menu_Screen;
    // Held for scenes that have such screens; no operation uses them.
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Levels_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Store_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_CoinShop_Menu_Screen;
    engine::Ref<engine::SceneObject> toolKit_Main_Menu_Loading_Menu_Screen;

    // [SECTION] Main panel
    void ToolKit_Main_Menu_Play_Btn();
    void ToolKit_Main_Menu_Settings_Btn();
    void ToolKit_Main_Menu_Settings_Back_Btn();
    void ToolKit_Main_Menu_Exit_Btn();
    void ToolKit_Main_Menu_Exit_Back_Btn();
    void ToolKit_Main_Menu_Exit_Yes_Btn();
    void ToolKit_Main_Menu_Rate_Us_Btn();
    void ToolKit_Main_Menu_More_Games_Btn();
    void ToolKit_Main_Menu_Privacy_Policy_Btn();

    // [SECTION] Choice screens
    void ToolKit_Main_Menu_Mode_Btn(int id);
    void ToolKit_Main_Menu_Mode_Back_Btn();
    void ToolKit_Main_Menu_Weather_Btn(int id);
    void ToolKit_Main_Menu_Weather_Back_Btn();
    void ToolKit_Main_Menu_Enviorment_Btn(int id);
    void ToolKit_Main_Menu_Enviorment_Back_Btn();
    void ToolKit_Main_Menu_Difficulity_Btn(int id);
    void ToolKit_Main_Menu_Difficulity_Back_Btn();

    static void describe(engine::KindRegistry& registry);

private:
    void open(const std::string& address);
};

} // namespace game
