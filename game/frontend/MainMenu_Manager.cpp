/*
 * Runs the main menu's start, its button operations and a progress bar that fills in the late
 * update. onStart does the part tied to the component's creation (flags, publishing, the app-open
 * ad) and then calls OnStart, which is also a registered operation and can run again alone. The
 * steps of OnStart that touch persistent objects go through guarded, because the lookups throw
 * when the sound manager or the wallet is missing. The listener volume in AudioSystem is the real
 * sound state; soundState and the button's sprite follow it.
 */
#include "game/frontend/MainMenu_Manager.h"

#include "engine/audio/audio_system.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/common/LoadingView.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/MenuServices.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StoreScriptHandler.h"

#include <string>

namespace game {

namespace {

// The struct's own type picks the slot in the runtime's globals and `type` says what the slot
// holds, so each runtime has its own published menu.
struct PublishedMainMenu {
    using type = engine::Ref<MainMenu_Manager>;
};

} // namespace

MainMenu_Manager* MainMenu_Manager::mmsh(engine::Runtime& runtime) {
    return runtime.globals().get<PublishedMainMenu>().get();
}

void MainMenu_Manager::describe(engine::KindRegistry& registry) {
    using M = MainMenu_Manager;
    auto kind = registry.add<M>("MainMenu_Manager");
    kind.field("ExtraScreens", &M::ExtraScreens)
        .field("ExtraScreensscript", &M::ExtraScreensscript)
        .field("Fadein_out", &M::Fadein_out)
        .field("AdIsLoading", &M::AdIsLoading)
        .field("isLoading", &M::isLoading)
        .field("LoadingBar", &M::LoadingBar)
        .field("loading_Text", &M::loading_Text)
        .field("loadingPanel", &M::loadingPanel)
        .field("mainMenu", &M::mainMenu)
        .field("settingsDialoug", &M::settingsDialoug)
        .field("Shop", &M::Shop)
        .field("soundButton", &M::soundButton)
        .field("soundOn", &M::soundOn)
        .field("SoundOff", &M::SoundOff)
        .field("soundState", &M::soundState)
        .field("UserCoinsText", &M::UserCoinsText)
        .field("privacyPolicyUrl", &M::privacyPolicyUrl)
        .field("moreAppsUrl", &M::moreAppsUrl)
        .field("rateUsUrl", &M::rateUsUrl)
        .op("OnStart", &M::OnStart)
        .op("updateCoins", &M::updateCoins)
        .op("PlayButtonClickSound", &M::PlayButtonClickSound)
        .op("settingsDialougStatus", &M::settingsDialougStatus)
        .op("Play", &M::Play)
        .op("LoadScene", &M::LoadScene)
        .op("SoundToggle", &M::SoundToggle)
        .op("Exitbtn", &M::Exitbtn)
        .op("UnlockLevels", &M::UnlockLevels)
        .op("RemoveAds", &M::RemoveAds)
        .op("EveryThing", &M::EveryThing)
        .op("GotoShop", &M::GotoShop)
        .op("OpenPrivacyLink", &M::OpenPrivacyLink)
        .op("OpenMoreapps", &M::OpenMoreapps)
        .op("rateUsApp", &M::rateUsApp);
    addAdCallPoints(kind);
}

// [SECTION] Start

void MainMenu_Manager::onStart() {
    resetVisitFlags();
    publish();
    // The operation is given by its name as text, so the compiler does not notice when the method
    // is renamed; change both together.
    schedule("Applovin_Show_AppOpen_Ad", kAppOpenDelay);
    OnStart();
}

void MainMenu_Manager::resetVisitFlags() {
    keys::ad.write(runtime().store(), 0);
    keys::objectiveAd.write(runtime().store(), 0);
}

// A menu of an unloaded scene reads empty, so a reloaded menu publishes its new instance.
void MainMenu_Manager::publish() {
    auto& published = runtime().globals().get<PublishedMainMenu>();
    // A live published menu is kept: a second menu in the same runtime does not take its place.
    if (!published) {
        published = refTo(*this);
    }
}

// Each step stands on its own: a missing persistent object is one line, and the steps after it
// still run, so a menu without a sound manager still clears the flags and shows the balance.
void MainMenu_Manager::OnStart() {
    runtime().clock().setTimeScale(1.0f);
    runtime().guarded(*this, "start", [this] { startMenuMusic(); });
    // Only a stored 1 is reset; any other number stays as it is.
    if (keys::ComingFromGP.read(runtime().store()) == 1) {
        keys::ComingFromGP.write(runtime().store(), 0);
    }
    // The grant comes before updateCoins, so a new player's first balance already includes it.
    runtime().guarded(*this, "start", [this] { grantStartingCoins(); });
    runtime().guarded(*this, "start", [this] { updateCoins(); });
    runtime().guarded(*this, "start", [this] { showSoundState(); });
}

void MainMenu_Manager::startMenuMusic() {
    liveSoundManager(runtime(), "play the menu music").playMainMenuSounds(kMenuMusicVolume);
}

void MainMenu_Manager::grantStartingCoins() {
    liveWallet(runtime(), "give the starting coins").firstTimeComing(kStartingCoins);
}

// The listener volume outlasts the menu: a menu reached again with the sound off starts "off".
void MainMenu_Manager::showSoundState() {
    // Any volume above 0 counts as on, so a listener at 0.3 starts the button as on.
    soundState = runtime().model<engine::AudioSystem>().listenerVolume() > 0.0f;
    if (soundButton) {
        soundButton->sprite = soundState ? soundOn : SoundOff;
    }
}

void MainMenu_Manager::onLateUpdate() {
    // isLoading is a registered field, and the code of this class does no more than clear it once
    // the bar is full.
    if (!isLoading) {
        return;
    }
    // The step is per frame and not per second, so the fill time follows the frame rate. From 0,
    // 166 steps give about 0.996, so it takes 167 to reach the end.
    LoadingBar->setFillAmount(LoadingBar->fillAmount() + kLoadingBarStep);
    if (LoadingBar->fillAmount() == 1.0f) {
        isLoading = false;
    }
}

// [SECTION] Operations

void MainMenu_Manager::updateCoins() {
    // Throws without a wallet and leaves the label as it was; OnStart contains that with guarded.
    UserCoinsText->setText(
        std::to_string(liveWallet(runtime(), "show the balance").getTotalEarnedCoins()));
}

void MainMenu_Manager::PlayButtonClickSound() {
    liveSoundManager(runtime(), "play the click").playButtonClickSound();
}

void MainMenu_Manager::settingsDialougStatus(bool temp) {
    settingsDialoug->setActive(temp);
}

void MainMenu_Manager::Play() {
    // The fade object may be empty and is tested; the panels below are used without a test and
    // must be set in the scene.
    if (Fadein_out) {
        Fadein_out->setActive(true);
    }
    ExtraScreensscript->setActive(true);
    ExtraScreens->setActive(true);
    mainMenu->setActive(false);
    object().setActive(false);
    Applovin_Show_MREC_Ad();
}

engine::Routine MainMenu_Manager::LoadScene() {
    return loadBehindPanel(runtime(), {loadingPanel, loading_Text, LoadingBar}, "LevelSelection");
}

void MainMenu_Manager::SoundToggle() {
    // The old state is kept because soundState flips on the next line, while the sprite and the
    // volume are both chosen from what it was. Turning the sound on sets the full volume of 1 and
    // not an earlier level: 0.3 becomes 0 at the first press and 1 at the second.
    const bool wasOn = soundState;
    soundState = !wasOn;
    soundButton->sprite = wasOn ? SoundOff : soundOn;
    runtime().model<engine::AudioSystem>().setListenerVolume(wasOn ? 0.0f : 1.0f);
}

void MainMenu_Manager::Exitbtn() {
    runtime().model<engine::DeviceServices>().quit();
}

void MainMenu_Manager::UnlockLevels() {
    // The key holds the highest open level, so 9 opens levels 0 to 9, ten in all. It replaces
    // whatever was stored, and LevelSelection limits it to the buttons it has.
    keys::TotalLevelsUnlocked.write(runtime().store(), kBulkUnlockLevel);
}

void MainMenu_Manager::RemoveAds() {
    // Just the stored flag changes here; an ad that is already showing is not hidden by this call.
    keys::adremoved.write(runtime().store(), 1);
}

void MainMenu_Manager::EveryThing() {
    UnlockLevels();
    RemoveAds();
}

void MainMenu_Manager::GotoShop() {
    // The panel opens before the click is played, because the sound lookup throws without a sound
    // manager; in this order the shop still opens.
    Shop->setActive(true);
    PlayButtonClickSound();
}

void MainMenu_Manager::OpenPrivacyLink() {
    openAddress(privacyPolicyUrl);
}

void MainMenu_Manager::OpenMoreapps() {
    openAddress(moreAppsUrl);
}

void MainMenu_Manager::rateUsApp() {
    openAddress(rateUsUrl);
}

// The three link buttons all pass through here, so a change to how links open needs one edit.
void MainMenu_Manager::openAddress(const std::string& address) {
    runtime().model<engine::DeviceServices>().openAddress(address);
}

} // namespace game
