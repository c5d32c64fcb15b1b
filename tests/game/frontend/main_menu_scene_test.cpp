// The main menu as it ships (assets/scenes/MainMenu.json), played by its buttons: each click
// step plays the button click once (exit none), the mode screens lead to level selection and back,
// level selection has a button per level model of the gameplay scene, and an open level's button
// leads into "1.Gameplay".

#include "engine/audio/audio_system.h"
#include "engine/services/device_services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/MainMenu_Manager.h"
#include "game/level/GameplayScript_Handler.h"
#include "tests/game/monetisation/ad_fixture.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ad_test::AdFixture;
using ad_test::Json;
namespace keys = game::keys;

// Drives the shipped scene through its buttons' click events and judges the result by which
// screens are visible and what the trace recorded. The steps of a test build on each other, since
// the menu stays loaded between clicks.
class MainMenuScene : public testing::Test {
protected:
    MainMenuScene() {
        // An empty first scene is enough here, as the test loads the shipped menu itself in
        // open(). The trace is switched on before that, because clicks() and the URL check read
        // from it.
        a.load(Json::array(), "Boot");
        a.keepTrace();
    }

    void open() {
        // A fatal failure leaves open() but not the calling test, which then goes on without the
        // menu.
        ASSERT_TRUE(a.rt().model<engine::SceneFileLoader>().loadNow("MainMenu")) << a.logText();
        a.f.frame();
    }
    // Clicks the button `id` (its click event) and returns the button clicks it played.
    int click(const std::string& id) {
        // clicks() counts since the trace began, so the count before the event is subtracted to
        // get the clicks of this one step.
        const int before = clicks();
        // The event is raised on the component directly, whether or not the button is visible. A
        // test has to keep to a path that a player could take.
        a.get<engine::Button>(id).onClick.raise();
        a.f.frame();
        return clicks() - before;
    }
    int clicks() {
        int n = 0;
        for (const Json& line : a.traced("sound")) {
            n += line["clip"] == "ButtonClick" ? 1 : 0;
        }
        return n;
    }
    // Requires the parents to be active too, so a screen switched on inside a hidden panel does
    // not count as shown.
    bool shown(const std::string& id) { return a.object(id).activeInHierarchy(); }

    AdFixture a;
};

TEST_F(MainMenuScene, EveryButtonClicksOnceAndTheScreensFollowEachOther) {
    open();
    struct Step {
        const char* button;
        const char* shows;
    };
    // Each step starts from the screen the previous one left, so the order matters. The sound
    // button comes twice to turn the sound off and on again, which is why the listener volume is
    // expected at 1.0 afterwards. From levelBack the path goes back to the difficulty screen and
    // forward again with other options.
    const Step steps[] = {
        {"settingsButton", "settings"},
        {"settingsClose", "mainMenu"},
        {"shopButton", "shop"},
        {"shopClose", "mainMenu"},
        {"soundButton", "mainMenu"},
        {"soundButton", "mainMenu"},
        {"privacyButton", "mainMenu"},
        {"moreGamesButton", "mainMenu"},
        {"rateUsButton", "mainMenu"},
        {"play", "modeScreen"},
        {"modeBack", "mainMenu"},
        {"play", "modeScreen"},
        {"modeOption1", "dayNightScreen"},
        {"dayNightBack", "modeScreen"},
        {"modeOption0", "dayNightScreen"},
        {"dayNightOption1", "weatherScreen"},
        {"weatherOption2", "difficultyScreen"},
        {"difficultyOption0", "mapScreen"},
        {"mapOption1", "levelSelection"},
        {"levelBack", "mapScreen"},
        {"mapBack", "difficultyScreen"},
        {"difficultyOption2", "mapScreen"},
        {"mapOption0", "levelSelection"},
        {"level2Button", "levelSelection"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        EXPECT_EQ(click(step.button), 1);
        EXPECT_TRUE(shown(step.shows));
    }
    EXPECT_FALSE(shown("settings"));
    EXPECT_FALSE(shown("shop"));
    EXPECT_FALSE(shown("levelLoading")) << "level 2 is locked on a fresh install";
    EXPECT_EQ(a.rt().model<engine::AudioSystem>().listenerVolume(), 1.0f);
    EXPECT_EQ(a.get<engine::Text>("levelCoins").text, "500");

    // Three of the steps could have opened a page: privacy, more games and rate us. The list must
    // hold the privacy address alone.
    std::vector<std::string> opened;
    for (const Json& line : a.traced("open_url")) {
        opened.push_back(line["url"]);
    }
    EXPECT_EQ(opened, std::vector<std::string>{"https://convoy.example/privacy"})
        << "more-apps and rating have no address";
}

TEST_F(MainMenuScene, BackFromLevelSelectionPutsTheMapOverTheModeScreen) {
    open();
    for (const char* id : {"play", "modeOption0", "dayNightOption0", "weatherOption0",
                           "difficultyOption0", "mapOption0", "levelBack"}) {
        click(id);
    }
    ASSERT_TRUE(shown("mapScreen"));
    ASSERT_TRUE(shown("modeScreen"));
    // The position among the parent's children decides what is drawn on top. If the mode screen
    // had another parent, find would return the end, its index would be the number of siblings,
    // and the comparison would fail.
    const auto siblings = a.object("mapScreen").parent()->children();
    const auto at = [&siblings](const engine::SceneObject& o) {
        return std::find(siblings.begin(), siblings.end(), &o) - siblings.begin();
    };
    EXPECT_GT(at(a.object("mapScreen")), at(a.object("modeScreen"))) << "drawn later is on top";
}

TEST_F(MainMenuScene, LevelSelectionHasAButtonPerLevelModelWithTheOverlayAtChildOne) {
    // The expected number is read from the shipped gameplay scene instead of being written here,
    // so a level model added there without a button in the menu fails this test.
    std::ifstream file(std::string(CONVOY_ASSETS) + "/scenes/1.Gameplay.json");
    const Json gameplay = Json::parse(file);
    size_t models = 0;
    for (const Json& object : gameplay["objects"]) {
        // An object without components yields an empty array and is passed over.
        for (const Json& component : object.value("components", Json::array())) {
            if (component["kind"] == "GameplayScript_Handler") {
                models = component["Levels"].size();
            }
        }
    }
    // With fewer than two models the loop over the locked levels below would check nothing and
    // still pass.
    ASSERT_GT(models, 1u);

    open();
    const auto buttons = a.object("levels").children();
    ASSERT_EQ(buttons.size(), models);
    EXPECT_EQ(buttons[0]->children().size(), 1u) << "level 0 has no lock overlay";
    for (size_t level = 1; level < models; ++level) {
        // Fatal, because the next line reads child 1.
        ASSERT_EQ(buttons[level]->children().size(), 2u) << "level " << level;
        EXPECT_TRUE(buttons[level]->children()[1]->activeSelf()) << "locked until opened";
    }
}

TEST_F(MainMenuScene, AnOpenLevelsButtonLeadsIntoTheGameplayScene) {
    // Stored before the menu loads. The value 1 opens levels 0 and 1, so lock1 must be hidden and
    // lock2 still shown.
    keys::TotalLevelsUnlocked.write(a.settings(), 1);
    open();
    for (const char* id : {"play", "modeOption0", "dayNightOption0", "weatherOption0",
                           "difficultyOption0", "mapOption0"}) {
        click(id);
    }
    EXPECT_TRUE(shown("lock2"));
    EXPECT_FALSE(shown("lock1"));
    click("level1Button");
    EXPECT_TRUE(shown("levelLoading"));
    // A background load builds 128 objects a frame: a second covers the scene's some 600.
    a.f.frames(60);
    EXPECT_EQ(a.rt().activeSceneName(), "1.Gameplay");
    // The choice is checked at both ends: the stored key that the button wrote, and the level that
    // the gameplay script holds once its scene runs.
    EXPECT_EQ(keys::SelectedLevel.read(a.settings()), 1);
    EXPECT_EQ(a.get<game::GameplayScript_Handler>("gameplay").selectedLevel, 1);
}

TEST_F(MainMenuScene, TheShopsStoreButtonAsksForTheCharacterStoreAndExitQuits) {
    open();
    click("shopButton");
    click("storeButton");
    // The expected result depends on the build's scene list. If CharacterStore is listed, the
    // button leads there and the test ends, as the exit button belongs to the menu just left.
    // Otherwise the menu must stay, with one log line naming the scene.
    const auto& list = a.rt().sceneLoader()->buildScenes();
    if (std::find(list.begin(), list.end(), "CharacterStore") != list.end()) {
        EXPECT_EQ(a.rt().activeSceneName(), "CharacterStore");
        return;
    }
    EXPECT_EQ(a.f.logs().count("CharacterStore"), 1) << "refused by name, in one line";
    EXPECT_EQ(a.rt().activeSceneName(), "MainMenu");

    // Exit is the button without a click sound, hence 0 here where the other steps expect 1.
    EXPECT_EQ(click("exit"), 0);
    EXPECT_TRUE(a.rt().quitRequested());
    EXPECT_EQ(a.traced("quit").size(), 1u);
}

} // namespace
