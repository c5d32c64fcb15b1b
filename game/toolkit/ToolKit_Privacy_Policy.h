#pragma once
// The template screens' consent panel, a component on the panel itself. It shows the panel at its
// start until the player has accepted once ("Privacy Policy Accepted" is 1); accepting stores the
// answer, gives the game's ad and analytics consent with it, and hides the panel; declining quits
// at once and stores nothing. A splash waits while a panel is showing (panelsShown).

#include "engine/scene/component.h"

#include <string>

namespace engine {
class Runtime;
} // namespace engine

namespace game {

class ToolKit_Privacy_Policy : public engine::Component {
public:
    static constexpr float kWaitToLoadSeconds = 8.0F;

    // Read by nothing; the scene to follow is the splash's.
    std::string splash_SceneName;

    void onEnable() override;
    void onDisable() override;
    void onStart() override;

    // [SECTION] Bound to the panel's buttons
    void ToolKit_Splash_Privay_Policy_Accept_Btn();
    void ToolKit_Splash_Privay_Policy_Decline_Btn();

    // Waits 8 s of game time and ends; the panel it belongs to is hidden meanwhile, which ends it.
    engine::Routine ToolKit_Splash_Wait_To_Load();
    // Does nothing.
    void ToolKit_Splash_Load_Scene(std::string scene_Name);

    // How many consent panels are showing in the run.
    static int panelsShown(engine::Runtime& runtime);

    static void describe(engine::KindRegistry& registry);

private:
    // The set-up a watchdog held back until consent, when the network is already known to be up.
    void initialiseHeldBackSetUp();

    bool counted_ = false;
};

} // namespace game
