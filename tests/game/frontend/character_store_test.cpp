// The character store: ownership on a fresh install, buying with the wallet's coins, the arrows,
// a start outside the list, the purchase's writes across a kill, and the scenes it leaves to.

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/SelectionStoreHandler.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/kinds.h"
#include "tests/support/runtime_fixture.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace keys = game::keys;
using game::SelectionStoreHandler;
using nlohmann::json;

// [SECTION] A store built for the test

struct StoreSetup {
    int characters = 3;
    // Also decides which character the scene leaves active. A value outside 0 to characters - 1
    // matches none, so they stay inactive until the store's start picks one.
    int currentSelected = 0;
    // The arrows' state as the scene leaves them, before the store's start.
    bool leftShown = true;
    bool rightShown = true;
};

// A store of `characters` characters priced 0, 100, 200, ... by the wallet beside it; only the
// starting character is shown, as a designer would leave the scene.
std::string storeScene(const StoreSetup& s) {
    // The three arrays are filled in step, so index i means the same character in the prices, the
    // objects and the references. Three characters give prices 0, 100 and 200.
    json prices = json::array();
    json characters = json::array();
    json refs = json::array();
    for (int i = 0; i < s.characters; ++i) {
        prices.push_back(100 * i);
        characters.push_back({{"id", "c" + std::to_string(i)},
                              {"name", "Character" + std::to_string(i)},
                              {"active", i == s.currentSelected}});
        refs.push_back("#c" + std::to_string(i));
    }
    // Objects without components, for the parts of the store whose active state is what matters.
    const auto plain = [](const char* id, bool active = true) {
        return json{{"id", id}, {"name", id}, {"active", active}};
    };
    // The placeholder "scene" matches no text the tests expect, so a passing text check proves
    // that the store wrote the label.
    const auto text = [](const char* id, bool active = true) {
        return json{{"id", id},
                    {"name", id},
                    {"active", active},
                    {"components", {{{"kind", "Text"}, {"text", "scene"}}}}};
    };
    // In a braced JSON list, elements that are all pairs starting with a string make an object;
    // anything else makes an array. That is why a list holding a single component carries an extra
    // pair of braces. The store has to stay second in "objects", since the insertion after this
    // literal finds it by index 1.
    json scene = {{"objects",
                   {{{"id", "wallet"},
                     {"name", "Wallet"},
                     {"components", {{{"kind", "StoreScriptHandler"}, {"costOfProduct", prices}}}}},
                    {{"id", "store"},
                     {"name", "Store"},
                     {"components",
                      {{{"kind", "SelectionStoreHandler"},
                        {"objectSelected", refs},
                        {"currentSelected", s.currentSelected},
                        {"leftButton", "#left"},
                        {"rightButton", "#right"},
                        {"selectPlayer", "#select"},
                        {"buyPlayer", "#buy"},
                        {"costOfPlayer", "#cost"},
                        {"notEnoughCoins", "#notEnough"},
                        {"costOfPlayerText", "#price:Text"},
                        {"UserCoinsText", "#coins:Text"},
                        {"LoadingBar", "#bar:UiImage"},
                        {"loading_Text", "#percent:Text"},
                        {"loadingPanel", "#loading"}}}},
                     {"children",
                      {plain("left", s.leftShown),
                       plain("right", s.rightShown),
                       plain("select"),
                       plain("buy"),
                       plain("cost"),
                       plain("notEnough", false),
                       text("price"),
                       text("coins"),
                       {{"id", "loading"},
                        {"name", "Loading"},
                        {"active", false},
                        {"children",
                         {{{"id", "bar"},
                           {"name", "Bar"},
                           {"components", {{{"kind", "UiImage"}, {"fillAmount", 0.5}}}}},
                          text("percent")}}}}}}}}};
    // The characters become children of the store, after its fixed ones. They are added separately
    // because their number depends on the setup.
    scene["objects"][1]["children"].insert(scene["objects"][1]["children"].end(),
                                           characters.begin(), characters.end());
    return scene.dump();
}

// Runs a store scene written for each test from a temporary directory, with settings the test can
// replace. dir is declared before fx because members are built in declaration order and fx is
// constructed from its path.
class CharacterStoreTest : public testing::Test {
protected:
    CharacterStoreTest() : fx(dir.path()) {
        // Positions count from 0, so Back is at 2 and Next at 4, where the tests of leaving the
        // store expect to arrive.
        dir.write("build.json", R"({"scenes": ["Splash", "Store", "Back", "Empty", "Next"]})");
        // Store is left out here because open writes that scene from its setup.
        for (const char* scene : {"Splash", "Back", "Empty", "Next"}) {
            dir.write("scenes/" + std::string(scene) + ".json",
                      R"({"objects": [{"id": "root", "name": "Root"}]})");
        }
        game::registerGameKinds(fx.kinds);
        useStore(engine::SettingsStore::inMemory(fx.rt().log()));
    }

    // The fixture owns the store and the runtime gets a plain pointer to it, so a replacement has
    // to go through here to keep the two in step.
    void useStore(std::unique_ptr<engine::SettingsStore> next) {
        store = std::move(next);
        fx.rt().setStore(store.get());
    }

    // Loads the store and runs its start.
    SelectionStoreHandler& open(const StoreSetup& setup = {}) {
        dir.write("scenes/Store.json", storeScene(setup));
        // The file is rewritten before the load, which lets one test open several setups in turn.
        // A fatal assertion can't be used in a function that returns a value.
        EXPECT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("Store"));
        fx.frame();
        // The component belongs to the scene just loaded, so callers take a new reference after
        // each open.
        return *fx.rt().findById("store")->get<SelectionStoreHandler>();
    }

    bool shown(const std::string& id) { return fx.rt().findById(id)->activeSelf(); }
    std::string textOf(const std::string& id) {
        return fx.rt().findById(id)->get<engine::Text>()->text;
    }
    // Tells a flag that was never written (nullopt) from a stored 0; readUnlockedPlayer alone
    // gives 0 for both.
    std::optional<int> owned(int character) {
        if (!store->typeOf(game::unlockedPlayerKey(character))) {
            return std::nullopt;
        }
        return game::readUnlockedPlayer(*store, character);
    }
    std::vector<bool> charactersShown(int count) {
        std::vector<bool> result;
        for (int i = 0; i < count; ++i) {
            result.push_back(shown("c" + std::to_string(i)));
        }
        return result;
    }

    testing_support::TempDir dir;
    testing_support::RuntimeFixture fx;
    std::unique_ptr<engine::SettingsStore> store;
};

// [SECTION] Ownership and prices

TEST_F(CharacterStoreTest, AFreshInstallOwnsCharacterZeroAndPricesEveryOtherOne) {
    // Written before the store opens, so that its start puts the balance in the coins label.
    keys::TotalCoinsEarned.write(*store, 50);
    SelectionStoreHandler& s = open();
    EXPECT_EQ(owned(0), 1);
    EXPECT_EQ(owned(1), std::nullopt);
    EXPECT_TRUE(shown("select"));
    EXPECT_FALSE(shown("buy"));
    EXPECT_FALSE(shown("cost"));
    EXPECT_EQ(textOf("coins"), "50");

    // Two steps right from character 0 reach character 1 at 100 and character 2 at 200, neither of
    // them owned.
    for (const int price : {100, 200}) {
        s.leftRightState(true);
        EXPECT_FALSE(shown("select"));
        EXPECT_TRUE(shown("buy"));
        EXPECT_TRUE(shown("cost"));
        EXPECT_EQ(textOf("price"), std::to_string(price));
    }
    // Back to the start: the state comes from the stored flag again.
    s.leftRightState(false);
    s.leftRightState(false);
    EXPECT_TRUE(shown("select"));
    EXPECT_EQ(charactersShown(3), (std::vector<bool>{true, false, false}));
}

TEST_F(CharacterStoreTest, CharacterZeroStoredAsNotOwnedIsGivenAgainAndOtherValuesAreKept) {
    game::writeUnlockedPlayer(*store, 0, 0);
    // 2 is neither the absent reading 0 nor the owned value 1, so it shows both that the flag is
    // compared with 1 and that the start leaves it alone.
    game::writeUnlockedPlayer(*store, 1, 2);
    SelectionStoreHandler& s = open();
    EXPECT_EQ(owned(0), 1);
    // Only 1 counts as owned.
    s.leftRightState(true);
    EXPECT_TRUE(shown("buy"));
    EXPECT_EQ(owned(1), 2);
}

TEST_F(CharacterStoreTest, ABalanceEqualToThePriceBuysAndOneCoinLessOnlyShowsTheMessage) {
    struct Case {
        int balance;
        bool bought;
        int left;
    };
    // Character 2 costs 100 * 2 = 200: a balance of 200 ends at 0, and 199 is refused and stays
    // 199.
    for (const Case& c : {Case{200, true, 0}, Case{199, false, 199}}) {
        SCOPED_TRACE(c.balance);
        // A new store for each case; otherwise the first case's purchase would leave character 2
        // owned in the second.
        useStore(engine::SettingsStore::inMemory(fx.rt().log()));
        keys::TotalCoinsEarned.write(*store, c.balance);
        SelectionStoreHandler& s = open({.currentSelected = 2});
        s.buyProduct();
        if (!c.bought) {
            // Pressing again, with the message still up, changes nothing either.
            s.buyProduct();
        }

        EXPECT_EQ(keys::TotalCoinsEarned.read(*store), c.left);
        EXPECT_EQ(owned(2), c.bought ? std::optional(1) : std::nullopt);
        EXPECT_EQ(shown("notEnough"), !c.bought);
        EXPECT_EQ(shown("select"), c.bought);
        EXPECT_EQ(shown("buy"), !c.bought);
        EXPECT_EQ(shown("cost"), !c.bought);
        EXPECT_EQ(textOf("coins"), std::to_string(c.left));
    }
}

TEST_F(CharacterStoreTest, UnlockAllGunsOwnsEveryCharacterAndShowsSelect) {
    // Starts on a character that isn't owned, so the buy button is up and its change to select can
    // be seen without a step.
    SelectionStoreHandler& s = open({.characters = 5, .currentSelected = 3});
    ASSERT_TRUE(shown("buy"));
    s.UnlockAllGuns();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(owned(i), 1) << i;
    }
    // Five characters are numbered 0 to 4, so unlocking must not write a flag for 5.
    EXPECT_EQ(owned(5), std::nullopt);
    EXPECT_TRUE(shown("select"));
    EXPECT_FALSE(shown("buy"));
}

// [SECTION] Arrows and the starting character

TEST_F(CharacterStoreTest, EachArrowShowsExactlyWhenThereIsACharacterThatWay) {
    struct Case {
        const char* name;
        StoreSetup setup;
        bool left;
        bool right;
    };
    // The setups disagree with the expected arrows on purpose. "first" begins with the left arrow
    // shown and must lose it, and "only" begins with both shown and must lose both, so the start
    // has to set the arrows itself.
    const Case cases[] = {
        {"first", {.characters = 3, .currentSelected = 0}, false, true},
        {"middle", {.characters = 3, .currentSelected = 1, .leftShown = false}, true, true},
        // The scene hid the left arrow; on the last of several it must show.
        {"last", {.characters = 3, .currentSelected = 2, .leftShown = false}, true, false},
        {"only", {.characters = 1, .currentSelected = 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.setup);
        EXPECT_EQ(shown("left"), c.left);
        EXPECT_EQ(shown("right"), c.right);
    }
}

TEST_F(CharacterStoreTest, SteppingShowsOneCharacterAndAStepPastAnEndIsRefusedInOneLine) {
    SelectionStoreHandler& s = open();
    s.leftRightState(true);
    s.leftRightState(true);
    EXPECT_EQ(charactersShown(3), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(shown("left"));
    EXPECT_FALSE(shown("right"));

    // Character 2 is the last of 0 to 2, so this third press must change neither the selection nor
    // the shown object, and it leaves a single log line.
    s.leftRightState(true);
    EXPECT_EQ(s.currentSelected, 2);
    EXPECT_EQ(charactersShown(3), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(fx.logs().count("leftRightState(true): no character after 2; staying on it"), 1);
}

TEST_F(CharacterStoreTest, AStartOutsideTheListIsBroughtToItsNearestEndInOneLine) {
    struct Case {
        int start;
        int clamped;
        const char* line;
    };
    const Case cases[] = {
        {7, 2, "currentSelected 7 is outside objectSelected (0 to 2); starting on 2"},
        {-1, 0, "currentSelected -1 is outside objectSelected (0 to 2); starting on 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Cleared for each case so that the counts below cover this start alone.
        fx.logs().clear();
        SelectionStoreHandler& s = open({.currentSelected = c.start});
        EXPECT_EQ(s.currentSelected, c.clamped);
        // The short text counts complaints about any numbers, and the full line then pins the
        // right ones. Together they rule out an extra line with other values.
        EXPECT_EQ(fx.logs().count("is outside objectSelected"), 1);
        EXPECT_EQ(fx.logs().count(c.line), 1);
        std::vector<bool> expected(3, false);
        expected[static_cast<size_t>(c.clamped)] = true;
        EXPECT_EQ(charactersShown(3), expected);
        EXPECT_EQ(shown("left"), c.clamped > 0);
        EXPECT_EQ(shown("right"), c.clamped < 2);
    }
}

// [SECTION] The purchase across a kill

// The game process is killed after the first of the purchase's writes reaches the file; the next
// run must find the coins and the character as they were, or both changed, never one alone.
TEST_F(CharacterStoreTest, AKillDuringThePurchaseLeavesTheCoinsAndTheCharacterTogether) {
    const fs::path file = dir.path() / "data" / "settings.db";
    // These are the two rows the purchase writes. By the second kill both rows have been written,
    // yet the old state is still expected, so the hook must run before the writes are committed
    // together.
    for (const char* killAfter : {"TotalCoinsEarned", "UnlockedPlayer1"}) {
        SCOPED_TRACE(killAfter);
        // Each round starts from a new file, so nothing from the previous kill can affect it.
        fs::remove_all(file.parent_path());
        // The temporary store is destroyed at the end of this statement, so the child doesn't
        // inherit this open handle across the fork.
        engine::SettingsStore::open(file, fx.rt().log())->setInt("TotalCoinsEarned", 150);

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            useStore(engine::SettingsStore::open(file, fx.rt().log()));
            SelectionStoreHandler& s = open({.currentSelected = 1});
            // Installed after open, so the start's own write of character 0's flag passes without
            // the hook.
            store->setRowWrittenHook([&](std::string_view key) {
                if (key == killAfter) {
                    // SIGKILL can't be caught, so no destructor or flush in the child gets a
                    // chance to finish the purchase.
                    kill(getpid(), SIGKILL);
                }
            });
            s.buyProduct();
            // Reached only if the hook never saw the key. _exit skips the exit handlers inherited
            // from the test process, and the normal exit status then fails the parent's check.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Makes sure the kill really happened; without it, a child that ended early for another
        // reason could leave the same old values and pass.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const auto next = engine::SettingsStore::open(file, fx.rt().log());
        EXPECT_EQ(keys::TotalCoinsEarned.read(*next), 150);
        EXPECT_EQ(next->typeOf(game::unlockedPlayerKey(1)), std::nullopt);
        // The store's start wrote character 0's flag before the purchase began.
        EXPECT_EQ(game::readUnlockedPlayer(*next, 0), 1);
    }
}

TEST_F(CharacterStoreTest, ACompletedPurchaseIsFoundWholeByTheNextRun) {
    const fs::path file = dir.path() / "data" / "settings.db";
    useStore(engine::SettingsStore::open(file, fx.rt().log()));
    keys::TotalCoinsEarned.write(*store, 150);
    open({.currentSelected = 1}).buyProduct();
    fx.reset();
    // Destroys the open store, so the check below reads what reached the file and not state held
    // in memory.
    store.reset();

    engine::Log log;
    log.setEcho(false);
    const auto next = engine::SettingsStore::open(file, log);
    // 150 coins less the price of 100 for character 1 leaves 50.
    EXPECT_EQ(keys::TotalCoinsEarned.read(*next), 50);
    EXPECT_EQ(game::readUnlockedPlayer(*next, 1), 1);
}

// [SECTION] Leaving the store

TEST_F(CharacterStoreTest, SelectStoresTheCharacterThenLoadsBuildPositionFourBehindTheBar) {
    SelectionStoreHandler& s = open({.characters = 5, .currentSelected = 3});
    s.UnlockAllGuns();
    s.selectedPlayer();
    EXPECT_EQ(keys::currentSelectedPlayer.read(*store), 3);
    // Checked before a frame passes: the panel is up, the text reads 0% and the bar has been
    // emptied from the 0.5 the scene gave it.
    EXPECT_TRUE(shown("loading"));
    EXPECT_EQ(textOf("percent"), "0%");
    EXPECT_EQ(fx.rt().findById("bar")->get<engine::UiImage>()->fillAmount(), 0.0f);

    // The scene changes over the following frames, not inside selectedPlayer; three are enough for
    // this tiny scene.
    fx.frames(3);
    EXPECT_EQ(fx.rt().activeSceneName(), "Next");
}

TEST_F(CharacterStoreTest, BackLoadsBuildPositionTwoWithoutTheLoadingPanel) {
    SelectionStoreHandler& s = open();
    s.BackBtn();
    EXPECT_FALSE(shown("loading"));
    fx.frames(3);
    EXPECT_EQ(fx.rt().activeSceneName(), "Back");
}

// [SECTION] The game's store scene and build list

json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// Every button of the scene, with the calls of its click.
void collectButtons(const json& object, std::vector<std::pair<std::string, json>>& buttons) {
    // A missing "components" or "children" reads as an empty array, so objects without them need
    // no special case.
    for (const json& component : object.value("components", json::array())) {
        if (component.value("kind", "") == "Button") {
            // A button with no onClick is kept with a null value. Looping over null does nothing,
            // so it counts zero clicks and fails under its name instead of being passed over.
            buttons.emplace_back(object.value("name", ""), component.value("onClick", json()));
        }
    }
    for (const json& child : object.value("children", json::array())) {
        collectButtons(child, buttons);
    }
}

TEST(CharacterStoreScene, TheBuildListPutsTheMenuAtTwoAndTheGameplaySceneAtFour) {
    const json scenes = readJson(fs::path(CONVOY_ASSETS) / "build.json")["scenes"];
    // Fatal, because indexing a const JSON array doesn't check the range and position 4 is read
    // below.
    ASSERT_GE(scenes.size(), 5u);
    EXPECT_EQ(scenes[0], "Splash") << "a run starts at the first scene";
    EXPECT_EQ(scenes[2], "MainMenu") << "the store's back";
    EXPECT_EQ(scenes[4], "1.Gameplay") << "the store's select";
    // The position of the store itself is free, since these tests load it by name.
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "CharacterStore"), scenes.end());
}

TEST(CharacterStoreScene, EveryButtonPlaysTheClickOnce) {
    const json scene = readJson(fs::path(CONVOY_ASSETS) / "scenes" / "CharacterStore.json");
    std::vector<std::pair<std::string, json>> buttons;
    for (const json& object : scene["objects"]) {
        collectButtons(object, buttons);
    }
    // Back, both arrows, buy, select and the message's close.
    ASSERT_GE(buttons.size(), 6u);
    // The test is for exactly one click call, so a silent button fails and so does one wired
    // twice; other calls on the same button aren't counted.
    for (const auto& [name, calls] : buttons) {
        int clicks = 0;
        for (const json& call : calls) {
            clicks += call.value("call", "") == "PlayButtonClickSound" ? 1 : 0;
        }
        EXPECT_EQ(clicks, 1) << name;
    }
}

// Plays the shipped store scene instead of the built one, with empty in-memory settings. The
// constructor loads it and runs one frame, so a test begins with the store already started.
class StoreSceneRun : public testing::Test {
protected:
    StoreSceneRun() : fx(CONVOY_ASSETS) {
        game::registerGameKinds(fx.kinds);
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        EXPECT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("CharacterStore"));
        fx.frame();
    }
    // Looks the component up on each call, because loading the scene again replaces it.
    SelectionStoreHandler& handler() {
        return *fx.rt().findById("store")->get<SelectionStoreHandler>();
    }

    testing_support::RuntimeFixture fx;
    std::unique_ptr<engine::SettingsStore> store;
};

TEST_F(StoreSceneRun, ShowsFiveOrMoreCharactersPricedByTheWallet) {
    SelectionStoreHandler& s = handler();
    const auto* wallet = game::StoreScriptHandler::storeScript(fx.rt());
    ASSERT_NE(wallet, nullptr);
    ASSERT_GE(s.objectSelected.size(), 5u);
    // Fatal, since the loop uses one index for both the characters and their prices.
    ASSERT_EQ(s.objectSelected.size(), wallet->costOfProduct.size());
    // Begins at 1 because the first press moves from character 0 to character 1. After the last
    // pass the store stands on the final character, which the arrow checks below rely on.
    for (size_t i = 1; i < s.objectSelected.size(); ++i) {
        s.leftRightState(true);
        EXPECT_TRUE(s.objectSelected[i]->activeSelf());
        EXPECT_FALSE(s.objectSelected[i - 1]->activeSelf());
        EXPECT_EQ(s.costOfPlayerText->text, std::to_string(wallet->costOfProduct[i])) << i;
    }
    EXPECT_FALSE(s.rightButton->activeSelf());
    EXPECT_TRUE(s.leftButton->activeSelf());
}

TEST_F(StoreSceneRun, BackGoesToTheMenuAndSelectIntoTheGameplayScene) {
    handler().BackBtn();
    // Steps until the scene changes, for at most 600 frames, so a load that never completes fails
    // the expectation instead of hanging the test.
    for (int i = 0; i < 600 && fx.rt().activeSceneName() == "CharacterStore"; ++i) {
        fx.frame();
    }
    EXPECT_EQ(fx.rt().activeSceneName(), "MainMenu");

    // Going back has left the store, so it is loaded again and given a frame for its start before
    // select is pressed.
    ASSERT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("CharacterStore"));
    fx.frame();
    handler().selectedPlayer();
    for (int i = 0; i < 600 && fx.rt().activeSceneName() == "CharacterStore"; ++i) {
        fx.frame();
    }
    EXPECT_EQ(fx.rt().activeSceneName(), "1.Gameplay");
}

} // namespace
