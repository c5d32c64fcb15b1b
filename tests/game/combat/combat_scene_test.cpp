// The shipped gameplay scene's combat content, as the enemies, helicopters and the road bomb
// expect it: every car aims at the VIP and has its own path, every helicopter and the bomb's car
// carry a mesh of their own, and every bomb is set for a car other than the VIP's; the VIP's
// health bar is a small bar just above its car, and the crosshair marks the gun's line of fire.

#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"
#include "game/combat/Bomb.h"
#include "game/combat/Enemy.h"
#include "game/combat/Helicopter.h"
#include "game/combat/VIP.h"
#include "game/kinds.h"
#include "game/level/DemoLevel.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/TaskHandeler.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

namespace {

using engine::SceneObject;

class CombatScene : public testing::Test {
protected:
    CombatScene() : fx(CONVOY_ASSETS) {
        game::registerGameKinds(fx.kinds);
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        EXPECT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
    }
    template <class T> std::vector<T*> allIn(const SceneObject& root) {
        std::vector<T*> found;
        root.getAllInChildren(found, true);
        return found;
    }
    std::vector<SceneObject*> levels() {
        std::vector<SceneObject*> out;
        for (const auto& level :
             fx.rt().findById("gameplay")->get<game::GameplayScript_Handler>()->Levels) {
            out.push_back(level.get());
        }
        return out;
    }

    testing_support::RuntimeFixture fx;
    std::unique_ptr<engine::SettingsStore> store;
};

TEST_F(CombatScene, EveryLevelHasItsAttackersAimedAtTheVipOnPathsOfTheirOwn) {
    SceneObject* vip = fx.rt().findById("vipCar");
    ASSERT_NE(vip, nullptr);
    ASSERT_NE(vip->get<game::VIP>(), nullptr);
    std::set<const engine::PathContainer*> paths;
    for (SceneObject* level : levels()) {
        SCOPED_TRACE(level->name());
        if (level->get<game::TaskHandeler>() != nullptr) {
            continue; // a walking level has no attackers
        }
        const auto cars = allIn<game::Enemy>(*level);
        const auto helicopters = allIn<game::Helicopter>(*level);
        EXPECT_GE(cars.size(), 3U);
        // The demo level's two waves are cars only.
        EXPECT_GE(helicopters.size(), level->get<game::DemoLevel>() != nullptr ? 0U : 1U);
        for (game::Enemy* car : cars) {
            EXPECT_EQ(car->target.get(), vip) << car->object().path();
            ASSERT_TRUE(car->Mover) << car->object().path();
            EXPECT_TRUE(car->Mover->path) << car->object().path();
            EXPECT_TRUE(paths.insert(car->Mover->path.get()).second) << car->object().path();
        }
        for (game::Helicopter* heli : helicopters) {
            EXPECT_NE(heli->object().get<engine::MeshRenderer>(), nullptr) << heli->object().path();
            const auto* mover = heli->object().get<engine::PathMover>();
            ASSERT_NE(mover, nullptr);
            EXPECT_TRUE(paths.insert(mover->path.get()).second) << heli->object().path();
        }
    }
}

TEST_F(CombatScene, EveryRoadBombIsSetForTheLeadCarWhichCarriesAMeshOfItsOwn) {
    std::vector<game::Bomb*> bombs;
    for (SceneObject* level : levels()) {
        for (game::Bomb* b : allIn<game::Bomb>(*level)) {
            bombs.push_back(b);
        }
    }
    ASSERT_FALSE(bombs.empty());
    for (const game::Bomb* bomb : bombs) {
        SCOPED_TRACE(bomb->object().path());
        ASSERT_TRUE(bomb->sp);
        SceneObject& car = bomb->sp->object();
        EXPECT_EQ(car.get<game::VIP>(), nullptr) << "a lifted VIP car would never arrive";
        EXPECT_TRUE(car.compareTag(bomb->Tag));
        EXPECT_NE(car.get<engine::MeshRenderer>(), nullptr);
        ASSERT_EQ(bomb->Tyres.size(), 4U);
        for (const auto& tyre : bomb->Tyres) {
            EXPECT_EQ(tyre->parent(), &car);
        }
        EXPECT_TRUE(bomb->blast_effect && bomb->Explosion_effect && bomb->fire_effect &&
                    bomb->Explosion_Sound && bomb->ExplosionClip);
        EXPECT_FALSE(bomb->Explosion_effect->activeSelf());
    }
}

// A bar as wide as the screen's fifth hid the road ahead; it is sized in metres, by the car.
TEST_F(CombatScene, TheVipsHealthBarIsNoWiderThanItsCarAndFloatsJustAboveIt) {
    SceneObject* vip = fx.rt().findById("vipCar");
    SceneObject* bar = fx.rt().findById("vipCanvas");
    ASSERT_TRUE(vip != nullptr && bar != nullptr);
    const auto* body = vip->get<engine::BoxCollider>();
    ASSERT_NE(body, nullptr);
    const engine::ScreenRect area = engine::uiAreaOf(*bar);
    const float metres = glm::length(glm::vec3(bar->transform().localToWorld()[0]));
    EXPECT_LE(area.width * metres, body->size.x);
    EXPECT_LE(area.height * metres, 0.3f);
    const float roof = body->center.y + body->size.y * 0.5f;
    const float above = bar->transform().localPosition().y - area.height * metres * 0.5f;
    EXPECT_GT(above, roof);
    EXPECT_LT(above, roof + 1.5f);
}

// A shot flies from the muzzle along its forward axis; where that line is on the screen at the
// ranges enemies come at, the crosshair's middle (the gap between its ticks) must be.
TEST_F(CombatScene, TheCrosshairMarksTheGunsLineOfFireAtRange) {
    SceneObject* camera = fx.rt().findById("camera");
    SceneObject* muzzle = fx.rt().findById("camera/gun/muzzle");
    SceneObject* crosshair = fx.rt().findById("crosshair");
    ASSERT_TRUE(camera != nullptr && muzzle != nullptr && crosshair != nullptr);
    const auto& view = *camera->get<engine::Camera>();
    const auto& ui = fx.rt().model<engine::UiModel>();
    const glm::vec2 screen(ui.screenWidth(), ui.screenHeight());
    const glm::mat4 toClip = view.projectionMatrix(screen.x / screen.y) * view.viewMatrix();
    const engine::ScreenRect mark = engine::uiAreaOf(*crosshair);
    for (const float range : {40.0f, 80.0f, 150.0f}) {
        const glm::vec3 point =
            muzzle->transform().position() + muzzle->transform().forward() * range;
        const glm::vec4 clip = toClip * glm::vec4(point, 1.0f);
        const glm::vec2 onScreen = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f * screen;
        EXPECT_LT(glm::length(onScreen - mark.centre()), mark.width * 0.25f)
            << "at " << range << " m the shot is at " << onScreen.x << ", " << onScreen.y;
    }
}

} // namespace
