// The first main menu: what its start does to the stored flags and the persistent objects, and
// the level buttons that store the chosen level and load the gameplay scene.

#include "engine/audio/audio_source.h"
#include "engine/store/settings_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/LevelLaunchMenu.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/kinds.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace {

using game::LevelLaunchMenu;
namespace keys = game::keys;

// A menu with three level buttons and, when asked, the sound manager and the wallet beside it.
std::string menuScene(bool persistentObjects) {
    // The block ends in a comma so that the menu object can follow it directly. With
    // persistentObjects false an empty string takes its place, and the array is still valid JSON
    // that starts with the menu.
    const std::string persistent = R"(
        {"id": "sound", "name": "SoundManager", "components": [
            {"kind": "SoundManager", "mainMenuSound": "@clip/MainMenuMusic",
             "gamePlaySound": "@clip/GameplayMusic", "buttonClick": "@clip/ButtonClick",
             "musicSource": "#music:AudioSource", "sfxSource": "#sfx:AudioSource",
             "levelFail_CompleteSource": "#jingle:AudioSource"}],
         "children": [
            {"id": "music", "name": "Music", "components": [{"kind": "AudioSource"}]},
            {"id": "sfx", "name": "Click", "components": [{"kind": "AudioSource"}]},
            {"id": "jingle", "name": "Jingle", "components": [{"kind": "AudioSource"}]}]},
        {"id": "wallet", "name": "Wallet", "components": [{"kind": "StoreScriptHandler"}]},)";
    // The loading panel begins inactive, so a later check that it is shown proves that playLevel
    // turned it on. The three level buttons carry no "active" entry, and the menu's start decides
    // which of them stay.
    return R"({"objects": [)" + (persistentObjects ? persistent : std::string()) + R"(
        {"id": "menu", "name": "Menu", "components": [
            {"kind": "LevelLaunchMenu", "levelButtons": ["#b0", "#b1", "#b2"],
             "coinsText": "#coins:Text", "loadingPanel": "#loading",
             "loadingBar": "#bar:UiImage", "loadingText": "#percent:Text"}],
         "children": [
            {"id": "coins", "name": "Coins", "components": [{"kind": "Text"}]},
            {"id": "b0", "name": "Level0"}, {"id": "b1", "name": "Level1"},
            {"id": "b2", "name": "Level2"},
            {"id": "loading", "name": "Loading", "active": false, "children": [
                {"id": "bar", "name": "Bar", "components": [{"kind": "UiImage"}]},
                {"id": "percent", "name": "Percent", "components": [{"kind": "Text"}]}]}]}]})";
}

// Keeps a temporary game folder, a runtime that reads from it and an in-memory settings store. A
// test writes its keys into the store first and then calls open(), because the menu reads them in
// its start.
class LevelLaunchMenuTest : public testing::Test {
protected:
    // fx takes the path of dir here, which works because dir is declared before fx and members are
    // built in declaration order. Swapping the two declarations would hand over the path of an
    // object not yet built.
    LevelLaunchMenuTest() : fx(dir.path()) {
        dir.write("build.json", R"({"scenes": ["MainMenu", "Bare", "1.Gameplay"]})");
        dir.write("clips.json", R"({"clips": {"MainMenuMusic": {"length": 90},
            "GameplayMusic": {"length": 90}, "ButtonClick": {"length": 0.1}}})");
        dir.write("scenes/MainMenu.json", menuScene(true));
        dir.write("scenes/Bare.json", menuScene(false));
        dir.write("scenes/1.Gameplay.json", R"({"objects": [{"id": "g", "name": "Gameplay"}]})");
        // The scene files name their components by kind, so the game's kinds have to be registered
        // before open() loads one of them.
        game::registerGameKinds(fx.kinds);
        // The fixture owns the store and the runtime gets a plain pointer to it. A test that
        // replaces the store must therefore call setStore again.
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
    }

    // Loads the menu scene and runs its start.
    LevelLaunchMenu& open(const char* scene = "MainMenu") {
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow(scene));
        // Loading alone does not run the menu's start; this frame does.
        fx.frame();
        return *fx.rt().findById("menu")->get<LevelLaunchMenu>();
    }
    engine::AudioSource& music() { return *fx.rt().findById("music")->get<engine::AudioSource>(); }
    // Tells an absent key from one that holds a value. key.read by itself gives a plain int, so a
    // test could not see whether the menu had created a key it should have left alone.
    std::optional<int> stored(const game::IntKey& key) {
        if (!store->typeOf(key.name)) {
            return std::nullopt;
        }
        return key.read(*store);
    }

    testing_support::TempDir dir;
    testing_support::RuntimeFixture fx;
    std::unique_ptr<engine::SettingsStore> store;
};

TEST_F(LevelLaunchMenuTest, StartClearsTheVisitFlagsRunsTheGameAndRestartsTheMenuMusicAtFull) {
    // Both flags and the time scale start at values the menu has to change: 1 becomes 0 and 0.0
    // becomes 1.0. Without this the checks below could pass on a menu that does nothing.
    keys::ad.write(*store, 1);
    keys::objectiveAd.write(*store, 1);
    fx.rt().clock().setTimeScale(0.0f);
    open();

    EXPECT_EQ(stored(keys::ad), 0);
    EXPECT_EQ(stored(keys::objectiveAd), 0);
    EXPECT_EQ(fx.rt().clock().timeScale(), 1.0f);
    // Fatal, because the next line dereferences the clip.
    ASSERT_NE(music().playingClip(), nullptr);
    EXPECT_EQ(music().playingClip()->name(), "MainMenuMusic");
    EXPECT_FLOAT_EQ(music().volume, 1.0f);

    // Back from a level with the gameplay track on quietly: the menu track starts over, loud.
    game::SoundManager::soundManager(fx.rt())->playGameplaySounds(0.45f);
    // The sound manager survives the second load, so its source still holds the gameplay clip at
    // 0.45 when the menu starts. The checks show that both clip and volume are replaced.
    open();
    EXPECT_EQ(music().playingClip()->name(), "MainMenuMusic");
    EXPECT_FLOAT_EQ(music().volume, 1.0f);
}

TEST_F(LevelLaunchMenuTest, ComingFromGameplayIsClearedOnlyWhenItReadsOne) {
    // Value before the menu's start and value expected after it. The absent case must stay absent,
    // so the menu may not create the key, and 2 staying 2 shows that the test is for exactly 1 and
    // not for any non-zero value.
    struct Case {
        std::optional<int> before;
        std::optional<int> after;
    };
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{0, 0}, Case{1, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.before.value_or(-1));
        // A fresh store for each case keeps the value of the previous one out. Replacing it
        // destroys the store the runtime was using, so the new pointer is handed over before
        // open().
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        if (c.before) {
            keys::ComingFromGP.write(*store, *c.before);
        }
        open();
        EXPECT_EQ(stored(keys::ComingFromGP), c.after);
    }
}

TEST_F(LevelLaunchMenuTest, ANewPlayerGetsTheStartingCoinsOnceAndTheLabelShowsTheBalance) {
    open();
    EXPECT_EQ(stored(keys::TotalCoinsEarned), 500);
    EXPECT_EQ(stored(keys::FirstTimeComing_1), 1);
    EXPECT_EQ(fx.rt().findById("coins")->get<engine::Text>()->text, "500");

    // 120 is neither 500 nor 620, so a second grant would show whether it overwrote the balance or
    // added to it.
    keys::TotalCoinsEarned.write(*store, 120);
    open();
    EXPECT_EQ(stored(keys::TotalCoinsEarned), 120) << "the grant is once per installation";
    EXPECT_EQ(fx.rt().findById("coins")->get<engine::Text>()->text, "120");
}

TEST_F(LevelLaunchMenuTest, OnlyTheOpenLevelsShowAndABareMenuStillDoesItsOwnSteps) {
    // Stored level 1 opens levels 0 and 1, which leaves b2 as the one button to be hidden.
    keys::TotalLevelsUnlocked.write(*store, 1);
    keys::ad.write(*store, 1);
    open("Bare");

    EXPECT_TRUE(fx.rt().findById("b0")->activeSelf());
    EXPECT_TRUE(fx.rt().findById("b1")->activeSelf());
    EXPECT_FALSE(fx.rt().findById("b2")->activeSelf());
    EXPECT_EQ(stored(keys::ad), 0);
    // A missing persistent object costs one log line and doesn't stop the start: the flag above
    // was still cleared and the buttons were still set.
    EXPECT_EQ(fx.logs().count("no live SoundManager to play the menu music"), 1);
    EXPECT_EQ(fx.logs().count("no live StoreScriptHandler to give the starting coins"), 1);
}

TEST_F(LevelLaunchMenuTest, TheStoredHighestLevelOpensTheLevelsUpToItAndLevelZeroAlways) {
    struct Case {
        std::optional<int> stored;
        // Indexed by level, in the order b0, b1, b2.
        bool shown[3];
    };
    const Case cases[] = {
        {std::nullopt, {true, false, false}},
        {2, {true, true, true}},
        // More than there are buttons opens every one.
        {9, {true, true, true}},
        // A number below 0, stored from outside the game, still leaves level 0 to play.
        {-3, {true, false, false}},
    };
    for (const Case& c : cases) {
        // -100 labels the absent case in a failure message, as no case stores that number.
        SCOPED_TRACE(c.stored.value_or(-100));
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        if (c.stored) {
            keys::TotalLevelsUnlocked.write(*store, *c.stored);
        }
        LevelLaunchMenu& menu = open();
        for (int level = 0; level < 3; ++level) {
            EXPECT_EQ(fx.rt().findById("b" + std::to_string(level))->activeSelf(), c.shown[level])
                << "level " << level;
        }
        // Level 0 has to be accepted in each case, even with -3 stored. The store is new, so a
        // SelectedLevel of 0 can't be left over from an earlier case.
        menu.playLevel(0);
        EXPECT_EQ(stored(keys::SelectedLevel), 0);
    }
}

TEST_F(LevelLaunchMenuTest, AnOpenLevelIsStoredAndTheGameplaySceneLoadsBehindTheLoadingPanel) {
    keys::TotalLevelsUnlocked.write(*store, 1);
    LevelLaunchMenu& menu = open();
    menu.playLevel(1);
    // These checks run before another frame: the choice is stored and the panel stands at 0%
    // within the call itself.
    EXPECT_EQ(stored(keys::SelectedLevel), 1);
    EXPECT_TRUE(fx.rt().findById("loading")->activeSelf());
    EXPECT_EQ(fx.rt().findById("percent")->get<engine::Text>()->text, "0%");

    // Two frames are enough for this gameplay scene, which holds a single object.
    fx.frames(2);
    EXPECT_EQ(fx.rt().activeSceneName(), "1.Gameplay");
    EXPECT_NE(game::StoreScriptHandler::storeScript(fx.rt()), nullptr) << "the wallet goes along";
}

TEST_F(LevelLaunchMenuTest, ALevelThatIsNotOpenIsRefusedInOneLineAndTheMenuStays) {
    keys::TotalLevelsUnlocked.write(*store, 1);
    // Level 0 is stored beforehand, so a refused call that still wrote its argument would leave 2
    // or -1 here.
    keys::SelectedLevel.write(*store, 0);
    LevelLaunchMenu& menu = open();
    // The two sides of the open range 0 to 1. Level 2 has a button but is one past the stored
    // level, and -1 lies below the first level.
    for (const int level : {2, -1}) {
        menu.playLevel(level);
    }
    // One frame more than an accepted level needs to reach the gameplay scene, so a load started
    // by mistake would show.
    fx.frames(3);
    EXPECT_EQ(stored(keys::SelectedLevel), 0);
    EXPECT_EQ(fx.rt().activeSceneName(), "MainMenu");
    EXPECT_EQ(fx.logs().count("playLevel: level 2 is not open (levels 0 to 1 are)"), 1);
    EXPECT_EQ(fx.logs().count("playLevel: level -1 is not open"), 1);
}

} // namespace
