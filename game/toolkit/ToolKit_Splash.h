#pragma once
// The template screens' loading splash: fills its progress image over `waitTime` seconds of game
// time spent online, then loads `splash_SceneName` once. Offline time does not count; the fill
// stops where it is and goes on when the device is online again. While a template consent panel
// is showing the fill holds too, so the panel is answered before the next scene takes it away.
// A `waitTime` of 0 or less fills the image at the first frame that may fill it.

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_image.h"

#include <string>

namespace game {

class ToolKit_Splash : public engine::Component {
public:
    // The fill at which the next scene is requested.
    static constexpr float kLoadingFill = 0.98F;

    // Seconds of game time `LoadScene` waits.
    float splash_Wait_Timer = 0.0F;
    std::string splash_SceneName;
    // The splash panel; nothing uses it.
    engine::Ref<engine::SceneObject> splashScreen;
    engine::Ref<engine::UiImage> Loadingimage;
    // Seconds of online game time the progress image takes to fill.
    float waitTime = 0.0F;
    // Online game time so far.
    float timer = 0.0F;
    // Set once the next scene has been requested.
    bool Isloading = false;

    void onStart() override;
    void onUpdate() override;

    engine::Routine LoadScene();

    static void describe(engine::KindRegistry& registry);

private:
    // Whether the facade is there and online; the first frame without a facade logs it.
    bool online();
    float fill() const;

    bool noFacadeLogged_ = false;
};

} // namespace game
