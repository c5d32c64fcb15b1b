#pragma once
// The main menu panel of "MainMenu". Its start (once per creation) clears the gameplay scene's ad
// pacing flags, publishes the screen as `mmsh`, asks for the app-open ad 1.0 s of scaled time
// later, runs the game again at time scale 1, restarts the menu music at full volume, clears
// "ComingFromGP", gives a new player the starting 500 coins and shows the balance. Its buttons
// open the mode screens (`Play`), the settings and shop panels, toggle the sound, quit, open the
// web links and store the bulk unlocks.
//
// The sound toggle starts from the listener volume, so a menu reached again with the sound off
// shows "off" and its first press turns the sound on.
//
// The screen carries the ad call points of AdCallPoints: its wait panel is `AdIsLoading`, the
// wait routine's id-0 follow-up hides the medium rectangle, and `Applovin_Show_AppOpen_Ad` calls
// the facade without the call point's guard.

#include "engine/scene/field_types.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "engine/ui/sprite.h"
#include "game/monetisation/AdCallPoints.h"

#include <string>

namespace engine {
class KindRegistry;
class Runtime;
class SceneObject;
class Text;
class UiImage;
} // namespace engine

namespace game {

class MainMenu_Manager : public AdCallPoints {
public:
    static constexpr int kStartingCoins = 500;
    static constexpr float kMenuMusicVolume = 1.0f;
    static constexpr float kAppOpenDelay = 1.0f;
    static constexpr float kLoadingBarStep = 0.006f;
    static constexpr int kBulkUnlockLevel = 9;

    static void describe(engine::KindRegistry& registry);

    // The published main menu of this runtime (`mmsh`), or null.
    static MainMenu_Manager* mmsh(engine::Runtime& runtime);

    // [SECTION] Fields, in the order the scene's designer sees them
    engine::Ref<engine::SceneObject> ExtraScreens;
    engine::Ref<engine::SceneObject> ExtraScreensscript;
    engine::Ref<engine::SceneObject> Fadein_out;
    engine::Ref<engine::SceneObject> AdIsLoading;
    bool isLoading = false;
    engine::Ref<engine::UiImage> LoadingBar;
    engine::Ref<engine::Text> loading_Text;
    engine::Ref<engine::SceneObject> loadingPanel;
    engine::Ref<engine::SceneObject> mainMenu;
    engine::Ref<engine::SceneObject> settingsDialoug;
    engine::Ref<engine::SceneObject> Shop;
    engine::Ref<engine::UiImage> soundButton;
    engine::AssetRef<engine::Sprite> soundOn;
    engine::AssetRef<engine::Sprite> SoundOff;
    bool soundState = true;
    engine::Ref<engine::Text> UserCoinsText;
    // The web links; only http and https addresses open, an empty one does nothing.
    std::string privacyPolicyUrl;
    std::string moreAppsUrl;
    std::string rateUsUrl;

    // [SECTION] Operations
    void OnStart();
    void updateCoins();
    void PlayButtonClickSound();
    void settingsDialougStatus(bool temp);
    void Play();
    // Loads "LevelSelection" behind the loading panel; no control starts it.
    engine::Routine LoadScene();
    void SoundToggle();
    void Exitbtn();
    void UnlockLevels();
    void RemoveAds();
    void EveryThing();
    void GotoShop();
    void OpenPrivacyLink();
    void OpenMoreapps();
    void rateUsApp();

    // [SECTION] Runtime hooks
    void onStart() override;
    void onLateUpdate() override;

private:
    engine::Ref<engine::SceneObject>& adWaitPanel() override { return AdIsLoading; }
    void publish();
    void resetVisitFlags();
    void startMenuMusic();
    void grantStartingCoins();
    void showSoundState();
    void openAddress(const std::string& address);
};

} // namespace game
