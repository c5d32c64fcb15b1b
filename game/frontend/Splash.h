#pragma once
// The splash scene's controller. On a first run it shows the privacy-consent panel: accepting
// stores the consent (never asked again) and starts the ad and analytics set-up when the network
// is already up; declining quits. With consent it holds the splash for 4 s and loads "MainMenu".
// It also keeps the screen awake and aims the frame rate at 60 for the whole application.

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace game {

class Splash : public engine::Component {
public:
    static constexpr float kHoldSeconds = 4.0F;
    static constexpr int kTargetFrameRate = 60;

    // The consent panel with the accept and decline buttons.
    engine::Ref<engine::SceneObject> privacyPolicy;

    void onStart() override;

    // [SECTION] Bound to the consent panel's buttons
    void Accept();
    void Decline();

    engine::Routine LoadScene();

    static void describe(engine::KindRegistry& registry);

private:
    void startLoading();
    // The set-up a check held back until consent, when the network is already known to be up.
    void initialiseHeldBackSetUp();

    engine::RoutineHandle loading_;
};

} // namespace game
