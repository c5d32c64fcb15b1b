// The coin wallet: the starting grant, rewards and prices, the affordability test, sums held to
// the stored range, and one wallet per run across scene loads.

#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/kinds.h"
#include "tests/support/runtime_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

using game::StoreScriptHandler;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

// Marks its object to survive loads on creation, as the persistent set's root does.
class KeepAcrossLoads : public engine::Component {
public:
    void onCreate() override { runtime().markSurvivesLoads(object()); }
};

// A runtime with the wallet's kinds, on the settings store of one installation.
class WalletTest : public testing::Test {
protected:
    // The folder is ready before the runtime is built on its path, since dir is declared ahead of
    // f. The scene files are written after that, in time for the first load.
    WalletTest() : f(dir.path()) {
        dir.write("build.json", R"({"scenes": ["Splash", "MainMenu", "Controls"]})");
        dir.write("scenes/Splash.json", R"({"objects": [
            {"id": "set", "name": "Persistent",
             "components": [{"kind": "KeepAcrossLoads"}],
             "children": [{"id": "wallet", "name": "Wallet", "components": [
                {"kind": "StoreScriptHandler", "rewardPerLevels": [110, 150, 200],
                 "costOfProduct": [0, 1000, 2500]}]}]}
        ]})");
        // The tables differ from the splash's in values and in length, so a test can tell from
        // them which scene's wallet it holds.
        dir.write("scenes/MainMenu.json", R"({"objects": [
            {"id": "wallet", "name": "Wallet", "components": [
                {"kind": "StoreScriptHandler", "rewardPerLevels": [1, 2], "costOfProduct": [5]}]}
        ]})");
        game::registerWalletAndSoundKinds(f.kinds);
        f.kinds.add<KeepAcrossLoads>("KeepAcrossLoads");
        store = engine::SettingsStore::inMemory(f.rt().log());
        f.rt().setStore(store.get());
    }
    // Loads the splash when the runtime has no wallet yet and otherwise returns the one in place,
    // so a test may call it repeatedly without a reload. A test that wants the menu's wallet first
    // has to load that scene before calling this.
    StoreScriptHandler& wallet() {
        if (StoreScriptHandler::storeScript(f.rt()) == nullptr) {
            EXPECT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Splash"));
        }
        return *StoreScriptHandler::storeScript(f.rt());
    }

    TempDir dir;
    RuntimeFixture f;
    std::unique_ptr<engine::SettingsStore> store;
};

TEST_F(WalletTest, TheStartingGrantReplacesTheBalanceOncePerInstallation) {
    // The balance and the flag must outlive a runtime here, so this test uses a settings file on
    // disk in place of the fixture's in-memory store. The inner block ends the first run before
    // the second opens the same file.
    const auto file = dir.path() / "data" / "settings.db";
    {
        RuntimeFixture run(dir.path());
        game::registerWalletAndSoundKinds(run.kinds);
        auto installation = engine::SettingsStore::open(file, run.rt().log());
        run.rt().setStore(installation.get());
        auto& w = run.rt().createObject("Wallet").add<StoreScriptHandler>();
        EXPECT_EQ(w.getTotalEarnedCoins(), 0) << "no balance ever stored";

        // Written past the wallet, to tell replacing from adding: a grant of 500 on top of 42
        // would give 542.
        installation->setInt("TotalCoinsEarned", 42);
        w.firstTimeComing(500);
        EXPECT_EQ(w.getTotalEarnedCoins(), 500) << "the grant replaces, it does not add";
        EXPECT_EQ(installation->getInt("FirstTimeComing_1"), 1);

        // A balance below the grant shows a second grant at once: it would put 500 back in place
        // of 20.
        w.setTotalEarnedCoins(20);
        w.firstTimeComing(500);
        EXPECT_EQ(installation->getInt("TotalCoinsEarned"), 20);
    }
    // The next run of the same installation: the flag is there, the grant is not given again.
    RuntimeFixture next(dir.path());
    game::registerWalletAndSoundKinds(next.kinds);
    auto installation = engine::SettingsStore::open(file, next.rt().log());
    next.rt().setStore(installation.get());
    auto& w = next.rt().createObject("Wallet").add<StoreScriptHandler>();
    w.firstTimeComing(500);
    // The getter comes first because reading the balance is what fills the field checked on the
    // next line.
    EXPECT_EQ(w.getTotalEarnedCoins(), 20);
    EXPECT_EQ(w.totalEarnedCoins, 20);
}

TEST_F(WalletTest, ControlsOfASceneSetTheBalanceAndGiveTheStartingGrantByName) {
    dir.write("scenes/Controls.json", R"({"objects": [
        {"id": "wallet", "name": "Wallet", "components": [
            {"kind": "StoreScriptHandler", "totalEarnedCoins": 7, "rewardPerLevels": [110],
             "costOfProduct": [0]}]},
        {"id": "grant", "name": "Grant", "components": [{"kind": "Button", "onClick": [
            {"target": "#wallet:StoreScriptHandler", "call": "setTotalEarnedCoins", "args": [42]},
            {"target": "#wallet:StoreScriptHandler", "call": "firstTimeComing", "args": [500]}]}]}
    ]})");
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Controls"));
    StoreScriptHandler& w = *StoreScriptHandler::storeScript(f.rt());
    EXPECT_EQ(w.totalEarnedCoins, 7) << "the cache takes the file's value until a read";

    // Both calls run in the order listed: 42 is stored, then the grant replaces it with 500, as no
    // flag was set. In the reverse order the balance would end at 42.
    f.rt().findById("grant")->get<engine::Button>()->onClick.raise();
    EXPECT_EQ(store->getInt("TotalCoinsEarned"), 500);
    EXPECT_EQ(store->getInt("FirstTimeComing_1"), 1);
    // The message is evaluated just on failure, when there is at least one line for front() to
    // return.
    EXPECT_TRUE(f.logs().lines().empty()) << f.logs().lines().front().text;
}

TEST_F(WalletTest, APriceEqualToTheBalanceIsAffordableAndOneCoinLessIsNot) {
    struct Case {
        int balance;
        int character;
        bool affordable;
    };
    // Characters 0, 1 and 2 cost 0, 1000 and 2500. A free character is still refused at a balance
    // of -5, and 3 and -1 lie outside the table, so 5000 coins do not help.
    const Case cases[] = {
        {1000, 1, true}, {999, 1, false}, {2500, 2, true},  {2499, 2, false},
        {0, 0, true},    {-5, 0, false},  {5000, 3, false}, {5000, -1, false},
    };
    for (const Case& c : cases) {
        // The balance changes in the store behind the same wallet, so a test of affordability that
        // trusted the cached field would answer for the previous case.
        store->setInt("TotalCoinsEarned", c.balance);
        EXPECT_EQ(wallet().buyCurrentProduct(c.character), c.affordable)
            << "balance " << c.balance << ", character " << c.character;
        EXPECT_EQ(store->getInt("TotalCoinsEarned"), c.balance) << "the test buys nothing";
        EXPECT_EQ(wallet().totalEarnedCoins, c.balance) << "the cache follows the store";
    }
}

TEST_F(WalletTest, AnIndexOutsideATableCountsZeroWithOneLineNamingTheIndexAndTheTable) {
    StoreScriptHandler& w = wallet();
    // Drops whatever the load logged, so the counts below belong to the lookups alone.
    f.logs().clear();
    EXPECT_EQ(w.getRewardOfLevel(0), 110) << "read by the level number, no offset";
    EXPECT_EQ(wallet().getRewardOfLevel(2), 200);
    EXPECT_EQ(wallet().returnCostOfProduct(1), 1000);
    EXPECT_TRUE(f.logs().lines().empty());

    // The table has entries 0 to 2, so 3 is the first index past its end.
    EXPECT_EQ(wallet().getRewardOfLevel(3), 0);
    EXPECT_EQ(f.logs().count("level 3 has no entry in rewardPerLevels (it has 3)"), 1);
    EXPECT_EQ(wallet().getRewardOfLevel(-1), 0);
    EXPECT_EQ(f.logs().count("level -1 has no entry in rewardPerLevels"), 1);
    EXPECT_EQ(wallet().returnCostOfProduct(7), 0);
    EXPECT_EQ(f.logs().count("character 7 has no entry in costOfProduct (it has 3)"), 1);

    // A character without a price is not for sale rather than free.
    store->setInt("TotalCoinsEarned", 100);
    // The missing price counts as 0, and 100 coins would cover that, so the refusal has to come
    // from the missing entry and not from comparing amounts.
    EXPECT_FALSE(wallet().buyCurrentProduct(9));
    EXPECT_EQ(f.logs().count("character 9 has no entry in costOfProduct"), 1);
    // One line each for level 3, level -1, character 7 and character 9; the refused purchase adds
    // a single line, not two.
    EXPECT_EQ(f.logs().lines().size(), 4U);
    EXPECT_TRUE(f.logs().contains("StoreScriptHandler on 'Persistent/Wallet'"));
}

TEST_F(WalletTest, BalancesSummedIn64BitsAreHeldToTheStoredRange) {
    struct Case {
        std::int64_t sum;
        int stored;
    };
    // The third sum is 4294967200, which would wrap to -96 in 32 bits. A debt of -50 passes
    // unchanged, so the lower limit is the smallest int and not zero. That limit is written as
    // -2147483647 - 1 because 2147483648 does not fit an int.
    const Case cases[] = {
        {500 + 110, 610},
        {std::int64_t{2147483647} + 200, 2147483647},
        {std::int64_t{2147483600} + 2147483600, 2147483647},
        {-50, -50},
        {std::int64_t{-2147483648} - 1, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreScriptHandler::clampBalance(c.sum), c.stored) << c.sum;
    }
}

TEST_F(WalletTest, AWalletThatALaterSceneBringsDestroysItselfAndTheFirstOnesTablesStay) {
    StoreScriptHandler& first = wallet();
    store->setInt("TotalCoinsEarned", 610);
    f.frame();

    f.rt().loadScene("MainMenu");
    // The load swaps in at the end of a frame; the copy goes at the end of the next.
    f.frames(2);
    ASSERT_EQ(f.rt().activeSceneName(), "MainMenu");
    // Compared by address: a new wallet with equal contents would not do.
    EXPECT_EQ(StoreScriptHandler::storeScript(f.rt()), &first);
    EXPECT_EQ(first.rewardPerLevels, (std::vector<int>{110, 150, 200}));
    EXPECT_EQ(first.costOfProduct, (std::vector<int>{0, 1000, 2500}));
    EXPECT_EQ(f.rt().findAll<StoreScriptHandler>().size(), 1U)
        << "the later scene's wallet object is gone";
    EXPECT_EQ(first.getTotalEarnedCoins(), 610);
    // The first wallet keeps its place inside the set that survives.
    ASSERT_NE(first.object().parent(), nullptr);
    EXPECT_EQ(first.object().parent()->name(), "Persistent");

    // The splash brings a second wallet of its own. After one frame its scene is in but, by the
    // timing above, the copy has yet to go, and the lookup must still give the first.
    f.rt().loadScene("Splash");
    f.frame();
    EXPECT_EQ(StoreScriptHandler::storeScript(f.rt()), &first);
}

TEST_F(WalletTest, AWalletOnItsOwnSurvivesLoadsAndIsFoundAgainAfterItIsDestroyed) {
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("MainMenu"));
    StoreScriptHandler* menuWallet = StoreScriptHandler::storeScript(f.rt());
    ASSERT_NE(menuWallet, nullptr);
    // This wallet is a root object without KeepAcrossLoads, so it has to move itself to the
    // persistent scene.
    EXPECT_EQ(menuWallet->object().scene(), &f.rt().persistentScene());

    f.rt().loadScene("Splash");
    f.frames(2);
    EXPECT_EQ(StoreScriptHandler::storeScript(f.rt()), menuWallet);
    EXPECT_EQ(f.rt().findAll<StoreScriptHandler>().size(), 1U)
        << "the splash's copy removed itself";

    f.rt().destroy(menuWallet->object());
    f.frame();
    // The lookup must give null once the wallet is gone, and not a pointer to the destroyed one;
    // otherwise the next scene's wallet would take itself for a copy.
    EXPECT_EQ(StoreScriptHandler::storeScript(f.rt()), nullptr);
    f.rt().loadScene("Splash");
    f.frame();
    ASSERT_NE(StoreScriptHandler::storeScript(f.rt()), nullptr);
    // Three rewards mark the splash's wallet; the destroyed one from the menu had two.
    EXPECT_EQ(StoreScriptHandler::storeScript(f.rt())->rewardPerLevels.size(), 3U);
}

} // namespace
