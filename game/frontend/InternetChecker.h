#pragma once
// The connection watchdog: checks reachability when its screen starts and every 3 s after, keeps
// the ad facade's `isInternetAvailable` current, asks the facade to set up ads and analytics the
// first time it finds the network after the player's consent, and shows a no-connection popup
// with a retry button while the network is missing.

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace game {

class InternetChecker : public engine::Component {
public:
    static constexpr float kCheckInterval = 3.0F;
    static constexpr float kRetryDelay = 2.0F;

    engine::Ref<engine::SceneObject> popupPanel;
    engine::Ref<engine::SceneObject> retyButton;
    // Busy indicator in the popup, shown while a retry waits.
    engine::Ref<engine::SceneObject> Loading;

    void onStart() override;

    void CheckInternetConnection();
    // Bound to the popup's retry button.
    void RetryConnection();

    static void describe(engine::KindRegistry& registry);

private:
    void networkFound(bool wasAvailable);
    void networkMissing(bool wasAvailable);
};

} // namespace game
