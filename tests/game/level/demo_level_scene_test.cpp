// Level 0 of the shipped gameplay scene as the two-wave demo level: three enemy cars, then two,
// each counted once when the destroyed car is removed, however often it is destroyed, and the
// level's reward paid once when the fifth is gone.

#include "engine/store/settings_store.h"
#include "engine/ui/text.h"
#include "game/combat/Enemy.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/kinds.h"
#include "game/level/DemoLevel.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/LevelManager.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using engine::SceneObject;
using game::DemoLevel;
using game::Enemy;
using game::GameplayScript_Handler;

class DemoLevelScene : public testing::Test {
protected:
    DemoLevelScene() : fx(CONVOY_ASSETS) {
        game::registerGameKinds(fx.kinds);
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        game::keys::TotalCoinsEarned.write(*store, 250);
        EXPECT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
        controller = fx.rt().findById("gameplay")->get<GameplayScript_Handler>();
        demo = fx.rt().findById("level0")->get<DemoLevel>();
    }

    // Destroys every car of a wave twice over, as a destroyed car that touches the destination
    // would be, then waits out the removal.
    void destroyTwice(const std::vector<engine::Ref<SceneObject>>& wave) {
        for (const auto& car : wave) {
            car->get<Enemy>()->Die();
            car->get<Enemy>()->Die();
        }
        fx.advance(Enemy::kRemovalDelayFirstLevel + 0.2);
    }
    int coins() { return game::keys::TotalCoinsEarned.read(*store); }

    testing_support::RuntimeFixture fx;
    std::unique_ptr<engine::SettingsStore> store;
    GameplayScript_Handler* controller = nullptr;
    DemoLevel* demo = nullptr;
};

TEST_F(DemoLevelScene, EachEnemyCountsOnceAndTheSecondWaveEndsTheLevelWithOneReward) {
    ASSERT_NE(demo, nullptr);
    ASSERT_EQ(demo->wave1.size(), 3U);
    ASSERT_EQ(demo->wave2.size(), 2U);
    fx.advance(controller->loadingScreenDisplayTime + 0.5);
    controller->OK();
    EXPECT_EQ(game::LevelManager::instance(fx.rt())->scoreText[0]->text, "250");
    for (const auto& car : demo->wave2) {
        EXPECT_FALSE(car->activeInHierarchy());
    }

    destroyTwice(demo->wave1);
    EXPECT_TRUE(demo->waveChanged);
    EXPECT_EQ(demo->enemykilled, 0) << "a car destroyed twice was counted twice";
    for (const auto& car : demo->wave2) {
        EXPECT_TRUE(car->activeInHierarchy());
    }
    EXPECT_FALSE(controller->outcomeStarted());

    destroyTwice(demo->wave2);
    fx.advance(2.0);
    EXPECT_TRUE(controller->completeScreen->activeInHierarchy());
    EXPECT_EQ(GameplayScript_Handler::outcomes(fx.rt()).count, 1);
    EXPECT_EQ(game::keys::TotalLevelsUnlocked.read(*store), 1);
    const int reward = game::StoreScriptHandler::storeScript(fx.rt())->rewardPerLevels.at(0);
    EXPECT_EQ(coins(), 250 + reward) << "the level's reward, paid once";
}

} // namespace
