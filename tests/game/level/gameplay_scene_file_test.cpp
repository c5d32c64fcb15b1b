// The gameplay scene as it ships (assets/scenes/1.Gameplay.json): every level model has the shape
// the controller expects, the convoy is one the speed zones and the destination recognise, the
// dialogs' buttons reach the controller, and each level plays as designed: level 0 holds the
// convoy at its start, the others take it to the destination.

#include "engine/anim/timeline_player.h"
#include "engine/path/path_container.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"
#include "engine/render/road_ribbon.h"
#include "engine/render/terrain.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/combat/Convey.h"
#include "game/combat/Destination.h"
#include "game/combat/Enemy.h"
#include "game/combat/Helicopter.h"
#include "game/combat/SpeedManager.h"
#include "game/combat/Tyre.h"
#include "game/combat/VIP.h"
#include "game/common/StoredKeys.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/LevelModel_Handler.h"
#include "game/level/TaskHandeler.h"
#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;
using game::GameplayScript_Handler;
using game::LevelModel_Handler;

class GameplaySceneFile : public testing::Test {
protected:
    GameplaySceneFile() : fx(CONVOY_ASSETS) {
        game::registerGameKinds(fx.kinds);
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
    }

    GameplayScript_Handler& load(int level) {
        game::keys::SelectedLevel.write(*store, level);
        game::keys::TotalLevelsUnlocked.write(*store, 2);
        EXPECT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
        SceneObject* host = fx.rt().findById("gameplay");
        EXPECT_NE(host, nullptr);
        return *host->get<GameplayScript_Handler>();
    }
    SceneObject& byId(const char* id) {
        SceneObject* o = fx.rt().findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    // Every object below `root` (itself included), inactive ones too.
    static void collect(SceneObject& root, std::vector<SceneObject*>& out) {
        out.push_back(&root);
        for (SceneObject* c : root.children()) {
            collect(*c, out);
        }
    }
    template <class T> static std::vector<T*> allIn(SceneObject& root) {
        std::vector<T*> found;
        root.getAllInChildren(found, true);
        return found;
    }
    static bool inside(const engine::BoxCollider& box, glm::vec3 p) {
        const glm::vec3 local = box.transform().inverseTransformPoint(p) - box.center;
        return std::abs(local.x) <= box.size.x / 2 && std::abs(local.z) <= box.size.z / 2;
    }
    // The operations that clicking the buttons under `root` calls, by name.
    static std::set<std::string> clickCalls(SceneObject& root) {
        std::set<std::string> calls;
        for (engine::Button* b : allIn<engine::Button>(root)) {
            for (const engine::EventCall& c : b->onClick.calls()) {
                calls.insert(c.call);
            }
        }
        return calls;
    }
    // Takes the enemy cars and helicopters out of a level, so that the road alone is played: with
    // nobody at the gun they would win (the automatic players' test plays them).
    static void disarm(SceneObject& level) {
        std::vector<SceneObject*> attackers;
        for (auto* e : allIn<game::Enemy>(level)) {
            attackers.push_back(&e->object());
        }
        for (auto* h : allIn<game::Helicopter>(level)) {
            attackers.push_back(&h->object());
        }
        for (SceneObject* o : attackers) {
            o->setActive(false);
        }
    }
    // Plays with a player who presses OK whenever the objective dialog asks, until an outcome.
    bool playUntilOutcome(GameplayScript_Handler& g, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            fx.frame();
            if (g.objDialoug->activeInHierarchy()) {
                g.OK();
            }
            if (GameplayScript_Handler::outcomes(fx.rt()).count > 0) {
                return true;
            }
        }
        return false;
    }

    testing_support::RuntimeFixture fx;
    std::unique_ptr<engine::SettingsStore> store;
};

TEST_F(GameplaySceneFile, EveryLevelHasAPathASpawnPointZonesAtItsTurnsADestinationAndARoad) {
    GameplayScript_Handler& g = load(0);
    ASSERT_GE(g.Levels.size(), 3U);
    for (size_t n = 0; n < g.Levels.size(); ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        SceneObject& root = *g.Levels[n];
        EXPECT_FALSE(root.activeSelf()) << "every model waits for the controller";
        auto* model = root.get<LevelModel_Handler>();
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->primaryObjective.empty());

        auto* path = root.child(0)->get<engine::PathContainer>();
        ASSERT_NE(path, nullptr) << "the path container is on the first child";
        path->rebuild();
        if (root.get<game::TaskHandeler>() != nullptr) {
            // A walking level: the convoy stays parked on a short path of its own.
            continue;
        }
        const engine::Spline& spline = path->spline();
        EXPECT_GE(path->worldWaypoints().size(), 4U);
        EXPECT_GT(spline.length(), 150.0f);

        const engine::Transform& spawn = model->spawnPoint->transform();
        EXPECT_LT(glm::length(spawn.position() - spline.pointAt(0.0f)), 0.5f);
        EXPECT_GT(glm::dot(spawn.forward(), spline.directionAt(0.0f)), 0.99f);

        std::vector<engine::BoxCollider*> zones;
        for (auto* zone : allIn<game::SpeedManager>(root)) {
            auto* box = zone->object().get<engine::BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger);
            EXPECT_EQ(zone->Convey.get(), byId("convoy").get<game::Convey>());
            zones.push_back(box);
        }
        EXPECT_FALSE(zones.empty());
        // Wherever the road bends, a zone slows the convoy.
        int bends = 0;
        for (float d = 3.0f; d + 3.0f < spline.length(); d += 1.0f) {
            const float bend = glm::degrees(std::acos(
                std::clamp(glm::dot(spline.directionAt(d - 3.0f), spline.directionAt(d + 3.0f)),
                           -1.0f, 1.0f)));
            if (bend > 10.0f) {
                ++bends;
                const glm::vec3 p = spline.pointAt(d);
                EXPECT_TRUE(
                    std::any_of(zones.begin(), zones.end(), [&](auto* z) { return inside(*z, p); }))
                    << "a bend of " << bend << " degrees at " << d << " m";
            }
        }
        EXPECT_GT(bends, 0);
        // Zones apart: leaving one inside another would speed the convoy up in a bend.
        for (size_t a = 0; a < zones.size(); ++a) {
            for (size_t b = a + 1; b < zones.size(); ++b) {
                const glm::vec3 gap =
                    glm::abs(zones[a]->transform().position() - zones[b]->transform().position()) -
                    (zones[a]->size + zones[b]->size) * 0.5f;
                EXPECT_TRUE(gap.x > 0.0f || gap.z > 0.0f) << "zones " << a << " and " << b;
            }
        }

        const auto destinations = allIn<game::Destination>(root);
        ASSERT_EQ(destinations.size(), 1U);
        SceneObject& destination = destinations[0]->object();
        EXPECT_TRUE(destination.compareTag("Destination"));
        EXPECT_TRUE(destination.get<engine::BoxCollider>()->isTrigger);
        EXPECT_TRUE(inside(*destination.get<engine::BoxCollider>(),
                           spline.pointAt(spline.length() - 12.0f)));

        const auto roads = allIn<engine::RoadRibbon>(root);
        ASSERT_EQ(roads.size(), 1U);
        EXPECT_EQ(roads[0]->path.get(), path);
        EXPECT_NE(roads[0]->object().get<engine::MeshRenderer>(), nullptr);
    }
}

TEST_F(GameplaySceneFile, TheConvoyIsThreeTaggedCarsOneBehindAnotherWithWheels) {
    GameplayScript_Handler& g = load(0);
    auto& convoy = *byId("convoy").get<game::Convey>();
    ASSERT_EQ(g.cars.size(), 3U);
    ASSERT_EQ(convoy.Mover.size(), 3U);
    const char* tags[] = {"FirstCar", "VIP", "LastCar"};
    float lastZ = 0.0f;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(tags[i]);
        EXPECT_EQ(g.cars[i].get(), convoy.Mover[i].get());
        SceneObject& car = g.cars[i]->object();
        EXPECT_TRUE(car.compareTag(tags[i]));
        EXPECT_EQ(car.parent(), &convoy.object());
        auto* body = car.get<engine::BoxCollider>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->isTrigger);
        const float z = car.transform().localPosition().z;
        if (i > 0) {
            EXPECT_LT(z, lastZ - body->size.z) << "behind the car ahead, not touching it";
        }
        lastZ = z;
        EXPECT_EQ(allIn<game::Tyre>(car).size(), 4U);
    }
    auto* vip = g.cars[1]->object().get<game::VIP>();
    ASSERT_NE(vip, nullptr);
    EXPECT_EQ(vip->Tyres.size(), 4U);
    EXPECT_EQ(vip->health, 100.0f);
}

TEST_F(GameplaySceneFile, VisibleObjectsUseBuiltInMeshesOrModelsAndTriggerVolumesAreNotDrawn) {
    load(0);
    std::vector<SceneObject*> all;
    for (SceneObject* root : fx.rt().activeScene().roots()) {
        collect(*root, all);
    }
    int drawn = 0;
    for (SceneObject* o : all) {
        auto* renderer = o->get<engine::MeshRenderer>();
        auto* collider = o->get<engine::Collider>();
        if (collider != nullptr && collider->isTrigger) {
            EXPECT_EQ(renderer, nullptr) << o->path();
        }
        if (renderer == nullptr) {
            continue;
        }
        ++drawn;
        // Roads and the ground fill meshes of their own.
        if (o->get<engine::RoadRibbon>() == nullptr && o->get<engine::Terrain>() == nullptr) {
            const auto* model = o->getInParent<engine::ModelRenderer>();
            if (model != nullptr && !renderer->mesh() && !o->activeInHierarchy()) {
                continue; // the model gives it its mesh when its level comes up
            }
            ASSERT_TRUE(renderer->mesh()) << o->path();
            EXPECT_TRUE((std::set<std::string>{"box", "cylinder", "sphere", "plane"}.contains(
                            renderer->mesh()->name())) ||
                        (model != nullptr &&
                         renderer->mesh()->name().starts_with(model->model()->name() + "/")))
                << o->path();
        }
    }
    EXPECT_GT(drawn, 40);
}

TEST_F(GameplaySceneFile, TheDialogsButtonsCallTheControllerAndTheCutsceneIsTimedToTheLoading) {
    GameplayScript_Handler& g = load(2);
    EXPECT_TRUE(clickCalls(*g.objDialoug).contains("OK"));
    EXPECT_TRUE(clickCalls(*g.completeScreen).contains("next"));
    EXPECT_TRUE(clickCalls(*g.pauseScreen).contains("resumeGameplay"));
    for (SceneObject* dialog : {g.completeScreen.get(), g.failedScreen.get()}) {
        EXPECT_TRUE(clickCalls(*dialog).contains("restartGame")) << dialog->name();
        EXPECT_TRUE(clickCalls(*dialog).contains("home")) << dialog->name();
    }
    std::set<std::string> gameplay;
    for (const auto& b : g.gpButtons) {
        const auto calls = clickCalls(*b);
        gameplay.insert(calls.begin(), calls.end());
    }
    EXPECT_TRUE(gameplay.contains("pauseGameDialoug"));
    EXPECT_TRUE(g.LoadingImage && g.loading_Text && g.objText && g.totalCoinsEarned);

    // One level opens with a cutscene: a timeline as long as the model says, started when the
    // loading screen goes, and skipped by the skip button through the model.
    const auto& model = *g.Levels[2]->get<LevelModel_Handler>();
    ASSERT_TRUE(model.containsCutScene);
    auto* cutscene = g.Levels[2]->get<engine::TimelinePlayer>();
    ASSERT_NE(cutscene, nullptr);
    EXPECT_FLOAT_EQ(cutscene->length(), model.cutSceneDuration);
    EXPECT_TRUE(cutscene->playOnActivate);
    EXPECT_FLOAT_EQ(cutscene->delay, g.loadingScreenDisplayTime);
    EXPECT_TRUE(clickCalls(*g.skipCutScene).contains("skipCutSceneHandler"));
    EXPECT_TRUE(clickCalls(*g.skipCutScene).contains("skipToEnd"));
}

TEST_F(GameplaySceneFile, LevelZeroHoldsTheConvoyAtItsStart) {
    GameplayScript_Handler& g = load(0);
    const glm::vec3 start = g.cars[1]->object().transform().position();
    EXPECT_FALSE(playUntilOutcome(g, 30.0));
    for (const auto& car : g.cars) {
        EXPECT_FALSE(car->moving());
    }
    EXPECT_EQ(g.cars[1]->object().transform().position(), start);
}

TEST_F(GameplaySceneFile, TheOtherLevelsTakeTheConvoyToTheDestinationThroughEveryZone) {
    for (const int level : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        fx.reset();
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        GameplayScript_Handler& g = load(level);
        disarm(*g.Levels[static_cast<size_t>(level)]);
        const int zones = static_cast<int>(
            allIn<game::SpeedManager>(*g.Levels[static_cast<size_t>(level)]).size());

        ASSERT_TRUE(playUntilOutcome(g, 180.0));
        EXPECT_TRUE(g.completeScreen->activeInHierarchy());
        EXPECT_FALSE(g.failedScreen->activeInHierarchy());
        EXPECT_EQ(fx.logs().count("exit"), zones) << "the last car left every zone";
        EXPECT_FALSE(g.isTurning);
        EXPECT_TRUE(game::Convey::StopWheels(fx.rt()));
        for (const auto& line : fx.logs().lines()) {
            EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        }
    }
}

} // namespace
