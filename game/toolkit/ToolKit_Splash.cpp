/*
 * Advances a loading image and asks for the next scene when it is nearly full. Each update first
 * passes a gate made of the done flag, the ad facade's network state and the number of open
 * consent panels, and only then lets time add up. LoadScene is a separate timed route to the same
 * scene that neither checks nor sets the done flag.
 */
#include "game/toolkit/ToolKit_Splash.h"

#include "engine/core/log.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/common/StoredKeys.h"
#include "game/monetisation/AdManager.h"
#include "game/toolkit/ToolKit_Privacy_Policy.h"

namespace game {

void ToolKit_Splash::onStart() {
    keys::levelselection.write(runtime().store(), 0);
}

void ToolKit_Splash::onUpdate() {
    if (Isloading || !online() || ToolKit_Privacy_Policy::panelsShown(runtime()) > 0) {
        return;
    }
    timer += runtime().clock().deltaTime();
    Loadingimage->setFillAmount(fill());
    // With a waitTime of 10 the request goes out once the timer reaches about 9.8 s. The flag
    // closes the gate in onUpdate, so later frames do not ask again.
    if (Loadingimage->fillAmount() >= kLoadingFill) {
        Isloading = true;
        runtime().loadScene(splash_SceneName);
    }
}

bool ToolKit_Splash::online() {
    const AdManager* facade = AdManager::Instance(runtime()).get();
    if (facade == nullptr) {
        if (!noFacadeLogged_) {
            noFacadeLogged_ = true;
            log().error(runtime().describe(*this) +
                        ": no ad facade in this run, so the splash cannot tell whether the device "
                        "is online and waits (logged once)");
        }
        return false;
    }
    return facade->isInternetAvailable;
}

float ToolKit_Splash::fill() const {
    // The test avoids a division by zero, and a negative waitTime would otherwise give a fill that
    // only falls.
    return waitTime > 0.0F ? timer / waitTime : 1.0F;
}

engine::Routine ToolKit_Splash::LoadScene() {
    co_await engine::seconds(splash_Wait_Timer);
    runtime().loadScene(splash_SceneName);
}

void ToolKit_Splash::describe(engine::KindRegistry& registry) {
    registry.add<ToolKit_Splash>("ToolKit_Splash")
        .field("splash_Wait_Timer", &ToolKit_Splash::splash_Wait_Timer)
        .field("splash_SceneName", &ToolKit_Splash::splash_SceneName)
        .namesScene()
        .field("splashScreen", &ToolKit_Splash::splashScreen)
        .field("Loadingimage", &ToolKit_Splash::Loadingimage)
        .field("waitTime", &ToolKit_Splash::waitTime)
        .property("timer", [](const ToolKit_Splash& s) { return s.timer; })
        .property("Isloading", [](const ToolKit_Splash& s) { return s.Isloading; })
        .op("LoadScene", &ToolKit_Splash::LoadScene);
}

} // namespace game
