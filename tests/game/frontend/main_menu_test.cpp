// The main menu's screens on a small scene built here: the menu's start (flags, grant, music,
// app-open ad), the sound toggle, the mode chain with its ad calls, level selection's open levels
// and choices, and the loading routine they share. The ad set, the wallet and the sound manager
// come from a first scene and survive into the menu, as they do from the splash.

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/ExtraScreens.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/MainMenu_Manager.h"
#include "game/frontend/SoundManager.h"
#include "tests/game/monetisation/ad_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using ad_test::AdFixture;
using ad_test::Json;
using game::ExtraScreens;
using game::LevelSelection;
using game::MainMenu_Manager;
namespace keys = game::keys;

// The sound manager with its three sources, and the wallet. The ad set is not part of it; the
// fixture's constructor puts that in front.
Json persistentObjects() {
    return Json::parse(R"([
        {"id": "sound", "name": "SoundManager", "components": [
            {"kind": "SoundManager", "mainMenuSound": "@clip/MainMenuMusic",
             "gamePlaySound": "@clip/GameplayMusic", "buttonClick": "@clip/ButtonClick",
             "musicSource": "#music:AudioSource", "sfxSource": "#sfx:AudioSource",
             "levelFail_CompleteSource": "#jingle:AudioSource"}],
         "children": [
            {"id": "music", "name": "Music", "components": [{"kind": "AudioSource", "loop": true}]},
            {"id": "sfx", "name": "Click", "components": [{"kind": "AudioSource"}]},
            {"id": "jingle", "name": "Jingle", "components": [{"kind": "AudioSource"}]}]},
        {"id": "wallet", "name": "Wallet", "components": [{"kind": "StoreScriptHandler"}]}])");
}

// Level buttons 0 to count - 1; each but those in `bare` (and level 0, unless `lockZero`) has its
// lock overlay, shown, at child 1.
Json levelButtons(int count, const std::set<int>& bare = {}, bool lockZero = false) {
    Json buttons = Json::array();
    for (int level = 0; level < count; ++level) {
        const std::string id = "b" + std::to_string(level);
        Json button = {{"id", id}, {"name", "Level" + std::to_string(level)}};
        // The label goes in first so that a lock overlay, when there is one, lands at child 1.
        button["children"].push_back({{"name", "Label"}});
        // levelButtons(8, {2, 6}) gives overlays to levels 1, 3, 4, 5 and 7: level 0 is left out
        // by default and 2 and 6 are bare.
        if ((level > 0 || lockZero) && !bare.contains(level)) {
            button["children"].push_back(
                {{"id", "lock" + std::to_string(level)}, {"name", "Lock"}});
        }
        buttons.push_back(button);
    }
    return buttons;
}

// The whole menu scene around the given level buttons. The objects "modeCtl" and "levelCtl", which
// hold the ExtraScreens and LevelSelection components, start inactive, so what they do on being
// enabled waits until the menu or a test turns them on. The sound picture starts as SoundOn
// whatever the volume is, which leaves it to the menu's start to correct it.
Json menuObjects(const Json& buttons) {
    Json objects = Json::parse(R"([
        {"id": "mm", "name": "MenuManager", "components": [{"kind": "MainMenu_Manager",
            "ExtraScreens": "#modes", "ExtraScreensscript": "#modeCtl", "Fadein_out": "#fade",
            "AdIsLoading": "#adWait", "LoadingBar": "#mmBar:UiImage",
            "loading_Text": "#mmPercent:Text", "loadingPanel": "#mmLoading",
            "mainMenu": "#mainPanel", "settingsDialoug": "#settings", "Shop": "#shop",
            "soundButton": "#soundBtn:UiImage", "soundOn": "@sprite/SoundOn",
            "SoundOff": "@sprite/SoundOff", "UserCoinsText": "#coins:Text"}]},
        {"id": "mainPanel", "name": "MainPanel", "children": [
            {"id": "soundBtn", "name": "Sound",
             "components": [{"kind": "UiImage", "sprite": "@sprite/SoundOn"}]},
            {"id": "coins", "name": "Coins", "components": [{"kind": "Text"}]}]},
        {"id": "settings", "name": "Settings", "active": false},
        {"id": "shop", "name": "Shop", "active": false},
        {"id": "adWait", "name": "AdWait", "active": false},
        {"id": "mmLoading", "name": "MenuLoading", "active": false, "children": [
            {"id": "mmBar", "name": "Bar", "components": [{"kind": "UiImage"}]},
            {"id": "mmPercent", "name": "Percent", "components": [{"kind": "Text"}]}]},
        {"id": "fade", "name": "Fade", "active": false, "components": [{"kind": "Fadein_out"}]},
        {"id": "modes", "name": "Modes", "active": false, "children": [
            {"id": "mode", "name": "Mode", "active": false},
            {"id": "dayNight", "name": "DayNight", "active": false},
            {"id": "weather", "name": "Weather", "active": false},
            {"id": "difficulty", "name": "Difficulty", "active": false},
            {"id": "map", "name": "Map", "active": false}]},
        {"id": "modeCtl", "name": "ModeScreens", "active": false, "components": [
            {"kind": "ExtraScreens", "single_MultiPlayer": "#mode", "Weather": "#weather",
             "Map": "#map", "Difficulty": "#difficulty", "day_Night": "#dayNight",
             "fadeScreen": "#fade", "levelManager": "#levelCtl", "MainMenuManager": "#mm",
             "levelSelection": "#levelPanel", "MainMenuSelection": "#mainPanel",
             "extraScreens": "#modes", "extraScreensSelection": "#modeCtl",
             "AdWAitPanel": "#adWait"}]},
        {"id": "levelPanel", "name": "LevelPanel", "active": false, "children": [
            {"id": "levels", "name": "Levels"},
            {"id": "lsCoins", "name": "Coins", "components": [{"kind": "Text"}]}]},
        {"id": "levelCtl", "name": "LevelSelection", "active": false, "components": [
            {"kind": "LevelSelection", "ExtraPanel": "#modes", "mapselection": "#map",
             "Playerselection": "#shop", "extrapanelscript": "#modeCtl",
             "levelSelection": "#levelPanel", "levelsParent": "#levels",
             "UserCoinsText": "#lsCoins:Text", "LoadingBar": "#lsBar:UiImage",
             "loading_Text": "#lsPercent:Text", "loadingPanel": "#lsLoading"}]},
        {"id": "lsLoading", "name": "LevelLoading", "active": false, "children": [
            {"id": "lsBar", "name": "Bar", "components": [{"kind": "UiImage"}]},
            {"id": "lsPercent", "name": "Percent", "components": [{"kind": "Text"}]}]}])");
    // The buttons go under "levels", which is found as the first child of "levelPanel". A child
    // placed before it in the text above would receive them instead.
    for (Json& object : objects) {
        if (object["id"] == "levelPanel") {
            object["children"][0]["children"] = buttons;
        }
    }
    return objects;
}

// Loads the persistent objects in a first scene and the menu in a second one, as often as a test
// calls open(). Components are looked up by id on each call, so the accessors also work after a
// reload, when an older reference would belong to the previous menu.
class MainMenuTest : public testing::Test {
protected:
    // The ad set, wallet and sound manager, with the ad network set up; the menu is not loaded.
    MainMenuTest() {
        Json boot = persistentObjects();
        // Goes to the front of the array, so the ad set comes before the sound manager and the
        // wallet.
        boot.insert(boot.begin(), ad_test::persistentSet("ads"));
        a.load(boot, "Boot");
        // The ad set has to exist before it can be set up, so this follows the load. The trace
        // starts last, and clicks() and fullScreenShows() count from here.
        a.setUpAds();
        a.keepTrace();
    }

    // Loads the menu and runs its first frame (its start).
    void open(const Json& buttons = levelButtons(12)) {
        // The load builds the scene, and the frame after it runs the menu's start. Keys that the
        // start reads or clears have to be written before open() is called.
        a.load(menuObjects(buttons), "MainMenu");
        a.f.frame();
    }
    MainMenu_Manager& menu() { return a.get<MainMenu_Manager>("mm"); }
    ExtraScreens& modes() { return a.get<ExtraScreens>("modeCtl"); }
    LevelSelection& levels() { return a.get<LevelSelection>("levelCtl"); }
    // Looks at the object's own flag and ignores its parents. A mode screen can therefore count as
    // shown while "modes" around it is off, which is why the tests check both.
    bool shown(const std::string& id) { return a.object(id).activeSelf(); }
    std::string text(const std::string& id) { return a.get<engine::Text>(id).text; }
    float listener() { return a.rt().model<engine::AudioSystem>().listenerVolume(); }
    // Gives the sprite's name, or an empty string if the image has none, so a missing picture
    // fails a comparison instead of being dereferenced.
    std::string soundPicture() {
        const auto& sprite = a.get<engine::UiImage>("soundBtn").sprite;
        return sprite ? sprite->name() : "";
    }
    // An absent key gives nullopt, so a test can tell "never written" from a stored 0.
    std::optional<int> stored(const game::IntKey& key) {
        if (!a.settings().typeOf(key.name)) {
            return std::nullopt;
        }
        return key.read(a.settings());
    }
    // A running total since the trace began; tests compare it with an earlier count.
    int clicks() {
        int n = 0;
        for (const Json& line : a.traced("sound")) {
            n += line["clip"] == "ButtonClick" ? 1 : 0;
        }
        return n;
    }
    // The full-screen ads asked for so far, by format.
    std::vector<std::string> fullScreenShows() {
        std::vector<std::string> shows;
        for (const Json& line : a.traced("ad")) {
            // Ad lines that have no "call" entry read as an empty string and are passed over, as
            // are calls other than "show".
            if (line.value("call", "") == "show") {
                shows.push_back(line["format"]);
            }
        }
        return shows;
    }
    // Every stored key and value, to see that nothing changed.
    std::vector<engine::SettingsEntry> storedSettings() { return a.settings().list(); }

    AdFixture a;
};

// [SECTION] The menu's start

TEST_F(MainMenuTest, AFreshInstallGetsTheGrantOnceAndTheMenuShowsTheBalance) {
    // Nothing is stored yet, so this start counts as the first one: it grants 500 coins and sets
    // FirstTimeComing_1 to 1, which keeps the second start below from granting again.
    open();
    EXPECT_EQ(stored(keys::TotalCoinsEarned), 500);
    EXPECT_EQ(stored(keys::FirstTimeComing_1), 1);
    EXPECT_EQ(text("coins"), "500");
    EXPECT_EQ(MainMenu_Manager::mmsh(a.rt()), &menu());

    // A balance other than 500, so a repeated grant would show in both the store and the label.
    keys::TotalCoinsEarned.write(a.settings(), 120);
    open();
    EXPECT_EQ(stored(keys::TotalCoinsEarned), 120) << "the grant is once per installation";
    EXPECT_EQ(text("coins"), "120");
    EXPECT_EQ(MainMenu_Manager::mmsh(a.rt()), &menu()) << "the reloaded menu publishes itself";
}

TEST_F(MainMenuTest, AReturnFromAPausedLevelRunsTheGameAgainWithTheVisitFlagsCleared) {
    // Sets up what a paused level leaves behind: flags at 1, gameplay music at 0.45 and time
    // standing still. Each of these has to be undone by the menu's start.
    keys::ad.write(a.settings(), 1);
    keys::objectiveAd.write(a.settings(), 1);
    keys::ComingFromGP.write(a.settings(), 1);
    game::SoundManager::soundManager(a.rt())->playGameplaySounds(0.45f);
    a.rt().clock().setTimeScale(0.0f);
    open();

    EXPECT_EQ(a.rt().clock().timeScale(), 1.0f);
    EXPECT_EQ(stored(keys::ad), 0);
    EXPECT_EQ(stored(keys::objectiveAd), 0);
    EXPECT_EQ(stored(keys::ComingFromGP), 0);
    const auto& music = a.get<engine::AudioSource>("music");
    // Fatal, because the clip is dereferenced next.
    ASSERT_NE(music.playingClip(), nullptr);
    EXPECT_EQ(music.playingClip()->name(), "MainMenuMusic");
    EXPECT_FLOAT_EQ(music.volume, 1.0f);
}

TEST_F(MainMenuTest, ComingFromGameplayIsClearedOnlyWhenItReadsOne) {
    struct Case {
        std::optional<int> before;
        std::optional<int> after;
    };
    // Absent comes first, before anything is stored.
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{0, 0}, Case{1, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.before.value_or(-1));
        // The cases share one store, and each writes over what the last one left. That is why the
        // absent case can't be moved further down: the key would already exist.
        if (c.before) {
            keys::ComingFromGP.write(a.settings(), *c.before);
        }
        open();
        EXPECT_EQ(stored(keys::ComingFromGP), c.after);
    }
}

// A plain TEST, because the MainMenuTest fixture would bring in the wallet and the sound manager
// that have to be missing here.
TEST(MainMenuAlone, AMenuWithoutTheWalletOrSoundManagerStillDoesItsOwnSteps) {
    AdFixture a;
    a.load(menuObjects(levelButtons(3)), "MainMenu");
    // Written after the load but before the first frame. That is early enough, since the start
    // runs in the frame below.
    keys::ad.write(a.settings(), 1);
    a.rt().clock().setTimeScale(0.0f);
    a.f.frame();
    EXPECT_EQ(keys::ad.read(a.settings()), 0);
    EXPECT_EQ(a.rt().clock().timeScale(), 1.0f);
    // Each missing object is named in one log line, and the start goes on to clear the flag,
    // restore the time scale and set the sound picture.
    EXPECT_EQ(a.f.logs().count("no live SoundManager to play the menu music"), 1);
    EXPECT_EQ(a.f.logs().count("no live StoreScriptHandler to give the starting coins"), 1);
    EXPECT_EQ(a.get<engine::UiImage>("soundBtn").sprite->name(), "SoundOn");
}

TEST_F(MainMenuTest, TheAppOpenAdIsAskedForOnceASecondAfterTheStart) {
    open();
    // 0.95 seconds stay short of the one-second delay, and the further 0.1 makes 1.05 and passes
    // it. The two steps pin the moment from both sides.
    a.f.advance(0.95);
    EXPECT_TRUE(fullScreenShows().empty());
    a.f.advance(0.1);
    EXPECT_EQ(fullScreenShows(), std::vector<std::string>{"app_open"});
    // The ad is closed before waiting on, so that an ad still on screen can't be what holds back a
    // second request.
    a.network().closeFullScreenAd();
    a.f.advance(5.0);
    EXPECT_EQ(fullScreenShows().size(), 1u);
}

// [SECTION] Sound toggle

TEST_F(MainMenuTest, TheSoundToggleStartsFromTheListenerVolume) {
    open();
    // The listener is still at full volume, so the toggle starts in the on state.
    EXPECT_TRUE(menu().soundState);
    EXPECT_EQ(soundPicture(), "SoundOn");
    menu().SoundToggle();
    EXPECT_EQ(listener(), 0.0f);
    EXPECT_EQ(soundPicture(), "SoundOff");

    // Back in the menu with the sound off: the toggle shows it, and one press turns it on.
    open();
    // The scene file says SoundOn, so SoundOff here proves that the start took the state from the
    // listener volume. That volume belongs to the audio system and stays at 0 through the reload.
    EXPECT_FALSE(menu().soundState);
    EXPECT_EQ(soundPicture(), "SoundOff");
    // One press is enough because soundState was read as false. Had it started as true, this press
    // would have turned the sound off once more.
    menu().SoundToggle();
    EXPECT_EQ(listener(), 1.0f);
    EXPECT_EQ(soundPicture(), "SoundOn");
    EXPECT_TRUE(menu().soundState);
}

// [SECTION] Mode screens

TEST_F(MainMenuTest, TheModeChainAdvancesInOrderWithItsAdCallsAndStoresNothing) {
    open();
    // Lets the app-open ad come and closes it, so that it can't fall into the middle of the mode
    // chain. It remains the first entry in the list of ads checked below.
    a.f.advance(1.1);
    a.network().closeFullScreenAd();
    // Taken after the start has stored its grant and flags, so a difference at the end can come
    // from the mode chain alone.
    const auto before = storedSettings();
    const int clicksBefore = clicks();

    // Play swaps the main panel for the mode screens and turns off the menu manager's own object
    // as well. The medium rectangle ad appears with them and stays until the chain ends.
    menu().Play();
    EXPECT_TRUE(shown("modes"));
    EXPECT_TRUE(shown("mode")) << "enabling the mode screens shows the first";
    EXPECT_FALSE(shown("mainPanel"));
    EXPECT_FALSE(shown("mm"));
    EXPECT_TRUE(shown("fade"));
    EXPECT_TRUE(a.mrecVisible());
    EXPECT_EQ(clicks(), clicksBefore) << "Play makes no click";

    modes().PlayerrSelect();
    EXPECT_FALSE(shown("mode"));
    EXPECT_TRUE(shown("dayNight"));
    // This choice also leads to an interstitial. It is expected after the 1.05 seconds advanced
    // below, and it has to be closed before the chain goes on.
    modes().DayNightSelect();
    EXPECT_FALSE(shown("dayNight"));
    EXPECT_TRUE(shown("weather"));
    a.f.advance(1.05);
    EXPECT_EQ(fullScreenShows(), (std::vector<std::string>{"app_open", "interstitial"}));
    a.network().closeFullScreenAd();
    // The full-screen ad must not have taken the rectangle away.
    EXPECT_TRUE(a.mrecVisible());

    modes().WeatherSelect();
    EXPECT_TRUE(shown("difficulty"));
    modes().DifficultySelect();
    EXPECT_TRUE(shown("map"));
    // The last choice leaves the mode screens: their panel and controller go off, the level panel
    // and its controller come on, and the rectangle ad is hidden.
    modes().MaprSelect();
    EXPECT_FALSE(shown("map"));
    EXPECT_FALSE(shown("modes"));
    EXPECT_FALSE(shown("modeCtl"));
    EXPECT_TRUE(shown("levelPanel"));
    EXPECT_TRUE(shown("levelCtl"));
    EXPECT_FALSE(a.mrecVisible());
    EXPECT_EQ(clicks() - clicksBefore, 5) << "each of the five choices clicks once";
    // Compares the full list of keys and values, so a choice that stored anything would be
    // noticed, whatever key it used.
    EXPECT_EQ(storedSettings(), before);
}

TEST_F(MainMenuTest, BackFromLevelSelectionShowsTheMapAndTheModeScreenAndExitGoesHome) {
    open();
    menu().Play();
    // Walks through the five choices by member pointer, in the order in which the screens follow
    // each other. modes() is looked up anew for each call.
    for (auto step :
         {&ExtraScreens::PlayerrSelect, &ExtraScreens::DayNightSelect, &ExtraScreens::WeatherSelect,
          &ExtraScreens::DifficultySelect, &ExtraScreens::MaprSelect}) {
        (modes().*step)();
    }
    // The shop is turned on by hand because LevelSelection refers to it as its Playerselection,
    // and BackBtn has to hide it. Left off, the check below would prove nothing.
    a.object("shop").setActive(true);
    levels().BackBtn();
    EXPECT_TRUE(shown("modes"));
    EXPECT_TRUE(shown("map"));
    // The mode screen is on beside the map, since enabling the mode screens shows their first one
    // again.
    EXPECT_TRUE(shown("mode"));
    EXPECT_FALSE(shown("shop"));
    EXPECT_FALSE(shown("levelPanel"));
    EXPECT_FALSE(shown("levelCtl"));

    menu().Play();
    // Makes sure that the menu manager is off before exittoMenu, so finding it on afterwards is
    // the work of that call.
    a.object("mm").setActive(false);
    modes().exittoMenu();
    EXPECT_TRUE(shown("mm"));
    EXPECT_TRUE(shown("mainPanel"));
    EXPECT_FALSE(shown("modes"));
    EXPECT_FALSE(shown("modeCtl"));
    EXPECT_FALSE(a.mrecVisible());
}

// [SECTION] Level selection

TEST_F(MainMenuTest, TheStoredHighestLevelOpensLevelsZeroToItAndLevelZeroAlways) {
    struct Case {
        std::optional<int> stored;
        // The highest level expected to be open, as an index. With 12 buttons the last is 11, so a
        // stored 12 is held to 11, and -1 as well as an absent key still leave level 0.
        int lastOpen;
    };
    const Case cases[] = {{std::nullopt, 0}, {3, 3}, {9, 9}, {12, 11}, {-1, 0}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // Absent comes first, before anything is stored.
        if (c.stored) {
            keys::TotalLevelsUnlocked.write(a.settings(), *c.stored);
        }
        // Puts the locks back that an earlier case has opened. After 12 none is left, and without
        // this the case of -1 would find levels 1 to 11 without their overlays.
        for (int level = 1; level < 12; ++level) {
            a.object("lock" + std::to_string(level)).setActive(true);
        }
        // LevelSelection applies the stored level when it is enabled, so it is turned off and on
        // again to make it read the new value.
        a.object("levelCtl").setActive(false);
        a.object("levelCtl").setActive(true);
        for (int level = 0; level < 12; ++level) {
            // The answer of isOpen and the visible overlay are checked side by side, so the two
            // can't drift apart.
            EXPECT_EQ(levels().isOpen(level), level <= c.lastOpen) << "level " << level;
            if (level > 0) {
                EXPECT_EQ(shown("lock" + std::to_string(level)), level > c.lastOpen);
            }
        }
    }
    EXPECT_EQ(a.f.logs().count("lock overlay"), 0) << "level 0 has none by design";
}

TEST_F(MainMenuTest, AButtonWithoutAnOverlayIsOpenUpToTheStoredLevelAndIsNamedOnce) {
    // With 4 stored, level 2 is open and level 6 closed though neither has an overlay, so the
    // stored number must decide for them. Level 5 has its overlay and is closed in the usual way.
    keys::TotalLevelsUnlocked.write(a.settings(), 4);
    open(levelButtons(8, {2, 6}));
    a.object("levelCtl").setActive(true);
    EXPECT_TRUE(levels().isOpen(2));
    EXPECT_FALSE(levels().isOpen(6));
    EXPECT_FALSE(levels().isOpen(5));
    // Both buttons are named in a single line instead of one message each.
    EXPECT_EQ(a.f.logs().count("level buttons 2, 6 of levelsParent have no lock overlay"), 1);

    levels().selectLevel(6);
    // The key is still absent, so refusing level 6 stored nothing. Level 2, just as bare but
    // within the stored range, is accepted next.
    EXPECT_FALSE(stored(keys::SelectedLevel));
    levels().selectLevel(2);
    EXPECT_EQ(stored(keys::SelectedLevel), 2);
}

TEST_F(MainMenuTest, LevelZeroIsOpenWhateverIsStoredEvenWithAnOverlay) {
    keys::TotalLevelsUnlocked.write(a.settings(), -1);
    // The third argument gives level 0 an overlay too. It has to be hidden even though the stored
    // -1 lies below level 0.
    open(levelButtons(3, {}, true));
    a.object("levelCtl").setActive(true);
    EXPECT_FALSE(shown("lock0"));
    EXPECT_TRUE(shown("lock1"));
    levels().selectLevel(0);
    EXPECT_EQ(stored(keys::SelectedLevel), 0);
}

TEST_F(MainMenuTest, ALockedOrMissingLevelDoesNothing) {
    keys::TotalLevelsUnlocked.write(a.settings(), 1);
    keys::SelectedLevel.write(a.settings(), 0);
    open();
    a.object("levelCtl").setActive(true);
    // With 1 stored and buttons 0 to 11, level 2 is locked, 12 is one past the last button and -1
    // comes before the first.
    for (const int level : {2, 12, -1}) {
        levels().selectLevel(level);
    }
    // Gives a load started by mistake some frames to show itself before the scene name is checked.
    a.f.frames(3);
    EXPECT_EQ(stored(keys::SelectedLevel), 0);
    EXPECT_FALSE(shown("lsLoading"));
    EXPECT_EQ(a.rt().activeSceneName(), "MainMenu");
    // A number without a button is reported with the button count, which sets it apart from a
    // locked level.
    EXPECT_EQ(a.f.logs().count("selectLevel(12) has no level button (12 buttons)"), 1);
    EXPECT_EQ(a.f.logs().count("selectLevel(-1) has no level button"), 1);
    EXPECT_EQ(a.f.logs().count("selectLevel(2)"), 0) << "a locked level gives no message";
}

TEST_F(MainMenuTest, ChoosingLevelTwoStoresTwoAndLoadsTheGameplaySceneOnce) {
    // Opens both 2 and 3, so the refusal of level 3 further down can't be due to a lock.
    keys::TotalLevelsUnlocked.write(a.settings(), 3);
    open();
    a.object("levelCtl").setActive(true);
    // The coins label of level selection is filled by this call; 500 is the grant from the menu's
    // first start.
    levels().updateCoins();
    EXPECT_EQ(text("lsCoins"), "500");

    levels().selectLevel(2);
    EXPECT_EQ(stored(keys::SelectedLevel), 2);
    EXPECT_TRUE(shown("lsLoading"));
    EXPECT_EQ(text("lsPercent"), "0%");
    // A second choice while the load is running must not replace the stored level, or the gameplay
    // scene would start with 3 although 2 was chosen first.
    levels().selectLevel(3);
    EXPECT_EQ(stored(keys::SelectedLevel), 2);
    EXPECT_EQ(a.f.logs().count("selectLevel(3) ignored: the gameplay scene is already loading"), 1);

    std::vector<int> percents;
    // Stops at the change of scene, and after 120 frames in any case, so a load that never
    // finishes fails the check below instead of hanging the test.
    for (int frame = 0; frame < 120 && a.rt().activeSceneName() != "1.Gameplay"; ++frame) {
        a.f.frame();
        // Asked again after the frame, because the scene may have changed during it and the
        // percent label belongs to the menu.
        if (a.rt().activeSceneName() == "MainMenu") {
            percents.push_back(std::stoi(text("lsPercent")));
        }
    }
    EXPECT_EQ(a.rt().activeSceneName(), "1.Gameplay");
    // The shown progress may pause but never go back. The last reading in the menu has to be past
    // 50, so a label stuck at 0% fails as well.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GT(percents.back(), 50);
    EXPECT_EQ(stored(keys::SelectedLevel), 2);
}

TEST_F(MainMenuTest, UnlockAllLevelsOpensEveryButtonAndTheBulkUnlocksStoreTheirValues) {
    open();
    a.object("levelCtl").setActive(true);
    levels().UnlockAllLevels();
    // The 12 buttons are numbered from 0, so the highest level stored is 11.
    EXPECT_EQ(stored(keys::TotalLevelsUnlocked), 11);
    EXPECT_TRUE(levels().isOpen(11));

    menu().EveryThing();
    // EveryThing stores its own number, 9, in place of the 11 from the call before, and sets
    // adremoved with it.
    EXPECT_EQ(stored(keys::TotalLevelsUnlocked), 9);
    EXPECT_EQ(stored(keys::adremoved), 1);
}

// [SECTION] Leaving the menu

TEST_F(MainMenuTest, ExitQuitsAndTheUnlistedLevelSelectionSceneLeavesTheMenuWhereItIs) {
    open();
    // LoadScene is a routine, so it is started on the menu and given frames to run. The scene it
    // asks for is refused by the loader, and the menu has to stay active.
    menu().startRoutine(menu().LoadScene());
    a.f.frames(3);
    EXPECT_EQ(a.rt().activeSceneName(), "MainMenu");
    EXPECT_EQ(a.f.logs().count("LevelSelection"), 1) << "the loader names the scene it refused";

    // The menu is still usable after the refused load. The request is checked in the runtime, and
    // the trace must hold exactly one quit.
    menu().Exitbtn();
    EXPECT_TRUE(a.rt().quitRequested());
    EXPECT_EQ(a.traced("quit").size(), 1u);
}

} // namespace
