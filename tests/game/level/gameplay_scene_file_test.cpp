// The gameplay scene as it ships (assets/scenes/1.Gameplay.json): every level model has the shape
// the controller expects, the convoy is one the speed zones and the destination recognise, the
// dialogs' buttons reach the controller, and each level plays as designed: level 0 holds the
// convoy at its start, the others take it to the destination over level ground, under a night sky
// where the level says so, and against the clock on the timed one. The wallet's tables cover every
// level and every character of the store.

#include "engine/anim/timeline_player.h"
#include "engine/path/path_container.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"
#include "engine/render/road_ribbon.h"
#include "engine/render/sky.h"
#include "engine/render/terrain.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/combat/CameraEffect.h"
#include "game/combat/Convey.h"
#include "game/combat/Destination.h"
#include "game/combat/Enemy.h"
#include "game/combat/Helicopter.h"
#include "game/combat/SpeedManager.h"
#include "game/combat/Tyre.h"
#include "game/combat/VIP.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/SelectionStoreHandler.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/LevelModel_Handler.h"
#include "game/level/LevelTimer.h"
#include "game/level/TaskHandeler.h"
#include "game/level/TimerScript.h"
#include "tests/support/runtime_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;
using game::GameplayScript_Handler;
using game::LevelModel_Handler;

// Runs on the project's asset directory, not on a scene built in code. The settings live in
// memory, so tests leave nothing behind for one another.
class GameplaySceneFile : public testing::Test {
protected:
    GameplaySceneFile() : fx(CONVOY_ASSETS) {
        game::registerGameKinds(fx.kinds);
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
    }

    // The level is chosen through the settings store, so the key is written before the scene is
    // loaded. No frame has run when this returns, which leaves a test time to change the level, as
    // disarm() does, before the controller starts.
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
    // The `true` includes inactive objects. Without it nothing would be found in the level models,
    // which are inactive until the controller raises one.
    template <class T> static std::vector<T*> allIn(SceneObject& root) {
        std::vector<T*> found;
        root.getAllInChildren(found, true);
        return found;
    }
    // Moves the point into the box's own space, so rotation and scale are accounted for, then
    // compares it with half the size on x and z. Height is ignored: with a size of 20 on x, a
    // local x of 9 is inside and 11 is outside, whatever y is.
    static bool inside(const engine::BoxCollider& box, glm::vec3 p) {
        const glm::vec3 local = box.transform().inverseTransformPoint(p) - box.center;
        return std::abs(local.x) <= box.size.x / 2 && std::abs(local.z) <= box.size.z / 2;
    }
    // Climbs from the object to the top of its tree, so `root` counts as below itself.
    static bool below(const SceneObject& o, const SceneObject& root) {
        for (const SceneObject* p = &o; p != nullptr; p = p->parent()) {
            if (p == &root) {
                return true;
            }
        }
        return false;
    }
    // The operations that clicking the buttons under `root` calls, by name.
    static std::set<std::string> clickCalls(SceneObject& root) {
        // A set of names only: two buttons making the same call count once, and the target of a
        // call is not looked at. Hidden buttons are included, which matters because the dialogs
        // start closed.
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
        // Works on each attacker's own active flag, which stays off when the level's root is
        // activated later. It therefore has to run after load() and before the first frame.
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
        // 180 seconds means at most 10800 frames. Each turn runs the frame first and then answers
        // the dialog, so OK is pressed as soon as it appears. The outcome test asks for a count
        // above zero, not for a rise, so this is meant for a run that has had no outcome yet.
        // False means the time ran out.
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

    // Plain pointers into the current runtime, valid until the next fx.reset().
    struct LevelTimerAndController {
        GameplayScript_Handler* g;
        game::LevelTimer* timer;
    };

    testing_support::RuntimeFixture fx;
    std::unique_ptr<engine::SettingsStore> store;
};

// Loads level 0 but examines every model in the controller's list. No frame runs, so this checks
// the data as loaded and not what the controller makes of it.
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
        // The model is inactive and no frame has run, so the path is rebuilt by hand before its
        // waypoints and spline are read.
        path->rebuild();
        if (root.get<game::TaskHandeler>() != nullptr) {
            // A walking level: the convoy stays parked on a short path of its own.
            continue;
        }
        const engine::Spline& spline = path->spline();
        EXPECT_GE(path->worldWaypoints().size(), 4U);
        EXPECT_GT(spline.length(), 150.0f);

        const engine::Transform& spawn = model->spawnPoint->transform();
        // The convoy is set down at the spawn and then follows the path, so the two must agree:
        // less than half a metre apart, and a dot product above 0.99, which allows about 8 degrees
        // between the directions.
        EXPECT_LT(glm::length(spawn.position() - spline.pointAt(0.0f)), 0.5f);
        EXPECT_GT(glm::dot(spawn.forward(), spline.directionAt(0.0f)), 0.99f);

        std::vector<engine::BoxCollider*> zones;
        for (auto* zone : allIn<game::SpeedManager>(root)) {
            auto* box = zone->object().get<engine::BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger);
            // Compares pointers: a zone must act on this scene's convoy, and one with no reference
            // or another target fails.
            EXPECT_EQ(zone->Convey.get(), byId("convoy").get<game::Convey>());
            zones.push_back(box);
        }
        EXPECT_FALSE(zones.empty());
        // Wherever the road bends, a zone slows the convoy.
        int bends = 0;
        // Steps along the road metre by metre and compares the direction 3 m behind with the one 3
        // m ahead. The bounds keep both samples on the spline: on a road of 150 m, d runs from 3
        // to 146.
        for (float d = 3.0f; d + 3.0f < spline.length(); d += 1.0f) {
            // The clamp guards acos against rounding: a dot product of 1.0000001 would give NaN,
            // and a comparison with NaN is false, so the sample would be lost silently.
            const float bend = glm::degrees(std::acos(
                std::clamp(glm::dot(spline.directionAt(d - 3.0f), spline.directionAt(d + 3.0f)),
                           -1.0f, 1.0f)));
            if (bend > 10.0f) {
                ++bends;
                const glm::vec3 p = spline.pointAt(d);
                // The point on the road has to lie in at least one zone, whichever it is.
                EXPECT_TRUE(
                    std::any_of(zones.begin(), zones.end(), [&](auto* z) { return inside(*z, p); }))
                    << "a bend of " << bend << " degrees at " << d << " m";
            }
        }
        // Without a bend the loop above checks nothing, so a straight road must not pass
        // unnoticed.
        EXPECT_GT(bends, 0);
        // Zones apart: leaving one inside another would speed the convoy up in a bend.
        for (size_t a = 0; a < zones.size(); ++a) {
            for (size_t b = a + 1; b < zones.size(); ++b) {
                // The distance between the centres on each axis, less half of both sizes. Centres
                // 30 apart on x with sizes 20 and 16 leave a gap of 12. A gap on x or on z is
                // enough to keep two zones apart. The sum uses world axes, so it holds for zones
                // that are not rotated or scaled and whose boxes are centred on their objects.
                const glm::vec3 gap =
                    glm::abs(zones[a]->transform().position() - zones[b]->transform().position()) -
                    (zones[a]->size + zones[b]->size) * 0.5f;
                EXPECT_TRUE(gap.x > 0.0f || gap.z > 0.0f) << "zones " << a << " and " << b;
            }
        }

        const auto destinations = allIn<game::Destination>(root);
        // Exactly one, since the checks below look at the first only.
        ASSERT_EQ(destinations.size(), 1U);
        SceneObject& destination = destinations[0]->object();
        EXPECT_TRUE(destination.compareTag("Destination"));
        EXPECT_TRUE(destination.get<engine::BoxCollider>()->isTrigger);
        // The trigger must cover the road 12 m before its end, so that the convoy meets it while
        // there is still path ahead.
        EXPECT_TRUE(inside(*destination.get<engine::BoxCollider>(),
                           spline.pointAt(spline.length() - 12.0f)));

        const auto roads = allIn<engine::RoadRibbon>(root);
        ASSERT_EQ(roads.size(), 1U);
        // The road is drawn from the very path the cars follow, so the two cannot drift apart when
        // a waypoint is moved.
        EXPECT_EQ(roads[0]->path.get(), path);
        EXPECT_NE(roads[0]->object().get<engine::MeshRenderer>(), nullptr);
    }
}

// The cars are checked by index in two lists, the controller's and the convoy's, so a change in
// the order of either breaks this test.
TEST_F(GameplaySceneFile, TheConvoyIsThreeTaggedCarsOneBehindAnotherWithWheels) {
    GameplayScript_Handler& g = load(0);
    auto& convoy = *byId("convoy").get<game::Convey>();
    ASSERT_EQ(g.cars.size(), 3U);
    ASSERT_EQ(convoy.Mover.size(), 3U);
    const char* tags[] = {"FirstCar", "VIP", "LastCar"};
    float lastZ = 0.0f;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(tags[i]);
        // Both lists must hold the same movers in the same order, or the controller and the convoy
        // would act on different cars.
        EXPECT_EQ(g.cars[i].get(), convoy.Mover[i].get());
        SceneObject& car = g.cars[i]->object();
        EXPECT_TRUE(car.compareTag(tags[i]));
        EXPECT_EQ(car.parent(), &convoy.object());
        auto* body = car.get<engine::BoxCollider>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->isTrigger);
        const float z = car.transform().localPosition().z;
        if (i > 0) {
            // The distance between centres must exceed this car's own length: with a body 5 long
            // behind a car at z 0, the local z must be below -5.
            EXPECT_LT(z, lastZ - body->size.z) << "behind the car ahead, not touching it";
        }
        lastZ = z;
        EXPECT_EQ(allIn<game::Tyre>(car).size(), 4U);
    }
    auto* vip = g.cars[1]->object().get<game::VIP>();
    ASSERT_NE(vip, nullptr);
    // The VIP component keeps a list of tyres of its own, apart from the Tyre components counted
    // in the loop, so both are checked.
    EXPECT_EQ(vip->Tyres.size(), 4U);
    EXPECT_EQ(vip->health, 100.0f);
}

// Walks the whole scene tree, inactive levels and dialogs included, since most of what could go
// wrong here is hidden when the scene loads.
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
        // Covers any kind of collider: a trigger volume with a renderer would show up as a solid
        // shape in the game.
        if (collider != nullptr && collider->isTrigger) {
            EXPECT_EQ(renderer, nullptr) << o->path();
        }
        if (renderer == nullptr) {
            continue;
        }
        ++drawn;
        // Roads and the ground fill meshes of their own.
        if (o->get<engine::RoadRibbon>() == nullptr && o->get<engine::Terrain>() == nullptr) {
            // Looks through the parents, because the model component may sit above the object that
            // carries the mesh.
            const auto* model = o->getInParent<engine::ModelRenderer>();
            if (model != nullptr && !renderer->mesh() && !o->activeInHierarchy()) {
                continue; // the model gives it its mesh when its level comes up
            }
            ASSERT_TRUE(renderer->mesh()) << o->path();
            // The name must be one of the four built-in shapes or begin with the model's name and
            // a slash. For a model named "car", "car/door" passes and "cart/door" does not.
            EXPECT_TRUE((std::set<std::string>{"box", "cylinder", "sphere", "plane"}.contains(
                            renderer->mesh()->name())) ||
                        (model != nullptr &&
                         renderer->mesh()->name().starts_with(model->model()->name() + "/")))
                << o->path();
        }
    }
    // Guards against passing on a scene that is nearly empty. Renderers still waiting for their
    // model's mesh are counted too.
    EXPECT_GT(drawn, 40);
}

// Buttons are checked by the names of the calls stored in the scene, without clicking. A renamed
// controller method therefore has to be renamed in the scene as well.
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
    // The calls of all gameplay buttons are pooled, because it does not matter which of them opens
    // the pause dialog.
    for (const auto& b : g.gpButtons) {
        const auto calls = clickCalls(*b);
        gameplay.insert(calls.begin(), calls.end());
    }
    EXPECT_TRUE(gameplay.contains("pauseGameDialoug"));
    EXPECT_TRUE(g.LoadingImage && g.loading_Text && g.objText && g.totalCoinsEarned);

    // The levels that open with a cutscene: a timeline as long as the model says, started when
    // the loading screen goes, and skipped by the skip button through that level's model.
    std::vector<std::string> skipped;
    // Keeps the targets as stored text, a "#", the object's id, a colon and the component kind, to
    // be matched against each level below.
    for (const engine::EventCall& c : g.skipCutScene->get<engine::Button>()->onClick.calls()) {
        skipped.push_back(c.target);
    }
    int cutscenes = 0;
    for (const auto& level : g.Levels) {
        const auto& model = *level->get<LevelModel_Handler>();
        if (!model.containsCutScene) {
            continue;
        }
        SCOPED_TRACE(level->path());
        ++cutscenes;
        auto* cutscene = level->get<engine::TimelinePlayer>();
        ASSERT_NE(cutscene, nullptr);
        // The length is stated twice, in the timeline and in the model, and the two must be equal
        // or the cutscene and the controller would end at different times.
        EXPECT_FLOAT_EQ(cutscene->length(), model.cutSceneDuration);
        EXPECT_TRUE(cutscene->playOnActivate);
        // The timeline starts by itself on activation, so only this delay holds it back until the
        // loading screen is gone. Changing the loading time means changing the delay of every
        // cutscene.
        EXPECT_FLOAT_EQ(cutscene->delay, g.loadingScreenDisplayTime);
        for (const char* kind : {":LevelModel_Handler", ":TimelinePlayer"}) {
            // Exactly once for each kind: none would leave part of the cutscene running after a
            // skip, and two would make the call twice.
            EXPECT_EQ(std::count(skipped.begin(), skipped.end(), "#" + level->id() + kind), 1)
                << kind;
        }
    }
    EXPECT_GE(cutscenes, 2);
}

TEST_F(GameplaySceneFile, LevelZeroHoldsTheConvoyAtItsStart) {
    GameplayScript_Handler& g = load(0);
    // Read before any frame runs, so the comparison at the end also covers what the controller
    // does when it starts. The middle car stands for the convoy.
    const glm::vec3 start = g.cars[1]->object().transform().position();
    // False is the wanted result here: 1800 frames pass without the level being completed or
    // failed.
    EXPECT_FALSE(playUntilOutcome(g, 30.0));
    for (const auto& car : g.cars) {
        EXPECT_FALSE(car->moving());
    }
    // Compared exactly, with no tolerance, so even a slight drift of the car fails.
    EXPECT_EQ(g.cars[1]->object().transform().position(), start);
}

// Plays each convoy level from a fresh runtime and an empty store, so that neither outcomes nor
// log lines carry over from one level to the next.
TEST_F(GameplaySceneFile, TheOtherLevelsTakeTheConvoyToTheDestinationThroughEveryZone) {
    std::vector<int> convoyLevels;
    {
        // The inner block ends the use of this controller before the loop resets the runtime it
        // lives in. Only the level numbers are carried out.
        GameplayScript_Handler& g = load(0);
        for (size_t n = 1; n < g.Levels.size(); ++n) {
            if (g.Levels[n]->get<game::TaskHandeler>() == nullptr) {
                convoyLevels.push_back(static_cast<int>(n));
            }
        }
    }
    ASSERT_GE(convoyLevels.size(), 8U);
    for (const int level : convoyLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Runtime first, store second: the old runtime holds a pointer to the old store, which the
        // assignment below destroys.
        fx.reset();
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        GameplayScript_Handler& g = load(level);
        disarm(*g.Levels[static_cast<size_t>(level)]);
        // Counted from the level itself, so adding a zone to the scene needs no change here.
        const int zones = static_cast<int>(
            allIn<game::SpeedManager>(*g.Levels[static_cast<size_t>(level)]).size());

        // Three minutes of play, 10800 frames, is the limit for each level. An ASSERT here ends
        // the whole test, so the levels after a failing one are not played.
        ASSERT_TRUE(playUntilOutcome(g, 180.0));
        EXPECT_TRUE(g.completeScreen->activeInHierarchy());
        EXPECT_FALSE(g.failedScreen->activeInHierarchy());
        // Relies on the log line containing "exit", so rewording that message breaks the count.
        // With 4 zones there must be 4 such lines: fewer means a zone was missed, more means one
        // was left twice.
        EXPECT_EQ(fx.logs().count("exit"), zones) << "the last car left every zone";
        // A zone that was entered but not left properly would leave this flag set after the
        // arrival.
        EXPECT_FALSE(g.isTurning);
        EXPECT_TRUE(game::Convey::StopWheels(fx.rt()));
        for (const auto& line : fx.logs().lines()) {
            EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        }
    }
}

TEST_F(GameplaySceneFile, TheGroundLiesUnderEveryRoadAndIsFlatAlongIt) {
    GameplayScript_Handler& g = load(0);
    fx.frame();
    const auto terrains = allIn<engine::Terrain>(byId("environment"));
    ASSERT_FALSE(terrains.empty());
    // Finds the first terrain whose rectangle holds the point. The size has two components, so its
    // y is the extent along z: a terrain of 100 by 100 at the origin covers -50 to 50 on both
    // axes, the edges excluded. Null means there is no ground there.
    const auto groundUnder = [&](glm::vec3 p) -> const engine::Terrain* {
        const auto under = std::find_if(terrains.begin(), terrains.end(), [&](auto* t) {
            const glm::vec3 c = t->transform().position();
            return std::abs(p.x - c.x) < t->size.x / 2 && std::abs(p.z - c.z) < t->size.y / 2;
        });
        return under == terrains.end() ? nullptr : *under;
    };
    for (size_t n = 0; n < g.Levels.size(); ++n) {
        SceneObject& root = *g.Levels[n];
        SCOPED_TRACE(root.path());
        if (root.get<game::TaskHandeler>() != nullptr) {
            // The walking level's yard is a floor of its own: no hill rises through it.
            const engine::Transform& floor = byId("l3Floor").transform();
            const glm::vec3 c = floor.position();
            // Takes the floor as a unit box stretched by its scale, so half the scale is half its
            // size and c.y + half.y is the height of its top.
            const glm::vec3 half = floor.lossyScale() / 2.0f;
            // A grid with steps of 4: a half width of 10 samples x at -10, -6, -2, 2, 6 and 10.
            for (float x = -half.x; x <= half.x; x += 4.0f) {
                for (float z = -half.z; z <= half.z; z += 4.0f) {
                    const engine::Terrain* ground = groundUnder({c.x + x, 0.0f, c.z + z});
                    ASSERT_NE(ground, nullptr);
                    EXPECT_LE(ground->heightAt(c.x + x, c.z + z), c.y + half.y)
                        << "the ground over the yard's floor at " << x << ", " << z;
                }
            }
            continue;
        }
        auto* path = root.child(0)->get<engine::PathContainer>();
        path->rebuild();
        const engine::Spline& spline = path->spline();
        // Samples the road every 5 m. The tolerance of 5 cm works both ways, so a dip under the
        // road fails just like a hill through it.
        for (float d = 0.0f; d <= spline.length(); d += 5.0f) {
            const glm::vec3 p = spline.pointAt(d);
            const engine::Terrain* ground = groundUnder(p);
            ASSERT_NE(ground, nullptr) << "no ground at " << d << " m";
            EXPECT_NEAR(ground->heightAt(p.x, p.z), p.y, 0.05f) << "a hill on the road at " << d;
        }
    }
}

// A night level switches the day's sun and sky off for its own moon and night sky and opens with
// the thermal view on; a day level keeps the day.
TEST_F(GameplaySceneFile, NightLevelsBringTheirOwnSkyAndTheThermalView) {
    int nights = 0;
    // Level 0 is left out. Each of the others gets a new runtime, because sky and lights are asked
    // of the runtime as a whole and must come from one level only.
    for (int level = 1; level < 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        fx.reset();
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        GameplayScript_Handler& g = load(level);
        // The controller starts in the first frame, and the level's own sky and lights count only
        // once it has been raised.
        fx.frame();
        const SceneObject& root = *g.Levels[static_cast<size_t>(level)];
        const engine::Sky* sky = engine::sceneSky(fx.rt());
        ASSERT_NE(sky, nullptr);
        const auto& lights = engine::sceneLights(fx.rt());
        ASSERT_FALSE(lights.empty());
        if (sky->mode == engine::SkyMode::Night) {
            ++nights;
            EXPECT_TRUE(below(sky->object(), root));
            // The front light is taken as the main one. If the day's sun were still on and listed
            // first, this would fail.
            EXPECT_TRUE(below(lights.front()->object(), root)) << "the moon lights the level";
            EXPECT_LT(lights.front()->intensity, 0.5f);
            EXPECT_TRUE(g.CE->enabled());
            EXPECT_EQ(g.Therm, 1);
        } else {
            // By day the sky must come from outside the level, so a day level that brings a sky of
            // its own fails as well.
            EXPECT_FALSE(below(sky->object(), root));
            EXPECT_FALSE(g.CE->enabled());
        }
    }
    // The branch above is chosen by the scene's data, so without this count the night checks could
    // silently never run.
    EXPECT_GE(nights, 2);
}

// The timed level shows its countdown once the objective is accepted, holds it while paused,
// and fails the level when it runs out; in time, the level completes with the clock stopped.
TEST_F(GameplaySceneFile, TheTimedLevelCountsDownFromTheObjectiveAndFailsWhenTimeRunsOut) {
    // Starts level 5 afresh and returns pointers into the new runtime. Each call resets the
    // runtime, so what an earlier call returned must not be used any more. Passing 0 keeps the
    // time set in the scene; another value replaces it before the controller starts.
    const auto timedLevel = [&](float seconds) -> LevelTimerAndController {
        fx.reset();
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        GameplayScript_Handler& g = load(5);
        auto& model = *g.Levels[5]->get<LevelModel_Handler>();
        EXPECT_TRUE(model.isTimeOn);
        // The timer is looked up on the object the model's timerScript refers to, so both
        // components must sit on the same object.
        auto* timer = model.timerScript->object().get<game::LevelTimer>();
        EXPECT_NE(timer, nullptr);
        if (seconds > 0.0f) {
            timer->seconds = seconds;
        }
        disarm(*g.Levels[5]);
        return {&g, timer};
    };

    // Waits for the objective dialog and clicks its OK, as a player does.
    const auto acceptObjective = [&](GameplayScript_Handler& g, SceneObject& display) {
        // Waits up to 600 frames, 10 seconds, for the dialog, which leaves room for the loading
        // screen.
        for (int frame = 0; frame < 60 * 10 && !g.objDialoug->activeInHierarchy(); ++frame) {
            fx.frame();
        }
        EXPECT_FALSE(display.activeInHierarchy()) << "hidden until the objective is accepted";
        // Raises the click events instead of calling g.OK(), so that everything wired to the
        // button in the scene runs, not only the controller's part.
        for (engine::Button* ok : allIn<engine::Button>(*g.objDialoug)) {
            ok->onClick.raise();
        }
        fx.frame();
        EXPECT_TRUE(display.activeInHierarchy());
    };

    auto [g, timer] = timedLevel(0.0f);
    acceptObjective(*g, timer->object());
    // The scene gives this level 90 seconds, so a new time limit has to be changed here too. Ten
    // seconds later the display must read 1:20.
    EXPECT_EQ(timer->text->text, "1:30");
    fx.advance(10.0);
    EXPECT_EQ(timer->text->text, "1:20");
    // Five seconds pass while paused and must cost nothing: the text has to be the same as before.
    g->pauseGameDialoug();
    fx.advance(5.0);
    EXPECT_EQ(timer->text->text, "1:20") << "paused, the clock stands still";
    g->resumeGameplay();
    ASSERT_TRUE(playUntilOutcome(*g, 180.0));
    EXPECT_TRUE(g->completeScreen->activeInHierarchy());
    const float left = timer->remaining();
    // A margin, so the level can be finished in time and not just barely. A longer road or slower
    // convoy would show up here.
    EXPECT_GT(left, 5.0f);
    fx.advance(5.0);
    // Exact equality is right, because a stopped clock does not change by even one frame's worth
    // of time.
    EXPECT_EQ(timer->remaining(), left) << "the clock stops with the outcome";

    // 20 seconds are too few to drive this road, so the clock and not the arrival decides. From
    // here on the first pair of pointers is no longer valid.
    const auto [late, shortTimer] = timedLevel(20.0f);
    acceptObjective(*late, shortTimer->object());
    ASSERT_TRUE(playUntilOutcome(*late, 180.0));
    EXPECT_TRUE(late->failedScreen->activeInHierarchy());
    EXPECT_FALSE(late->completeScreen->activeInHierarchy());
    EXPECT_EQ(shortTimer->text->text, "0:00");
}

// A level outside the reward table pays nothing and a character outside the price table cannot
// be bought, so the shipped tables must cover them all; rewards rise with the level.
TEST_F(GameplaySceneFile, TheWalletPaysEveryLevelRisingAndPricesEveryCharacterOfTheStore) {
    GameplayScript_Handler& g = load(0);
    const auto* wallet = game::StoreScriptHandler::storeScript(fx.rt());
    ASSERT_NE(wallet, nullptr);
    // Copies, not references: loading the CharacterStore scene below replaces the scene this
    // wallet belongs to.
    const std::vector<int> rewards = wallet->rewardPerLevels;
    const std::vector<int> prices = wallet->costOfProduct;
    ASSERT_EQ(rewards.size(), g.Levels.size());
    EXPECT_GT(rewards.front(), 0);
    // With less_equal as the comparison, equal neighbours count as out of order, so the rewards
    // must rise strictly: 100, 110 passes and 100, 100 fails.
    EXPECT_TRUE(std::is_sorted(rewards.begin(), rewards.end(), std::less_equal<>()))
        << "each level pays more than the one before";

    ASSERT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("CharacterStore"));
    fx.frame();
    std::vector<game::SelectionStoreHandler*> stores;
    for (SceneObject* root : fx.rt().activeScene().roots()) {
        root->getAllInChildren(stores, true);
    }
    ASSERT_EQ(stores.size(), 1U);
    // One price for each selectable character, so adding a character to the store scene requires a
    // new entry in the gameplay scene's wallet.
    ASSERT_EQ(prices.size(), stores[0]->objectSelected.size());
    EXPECT_EQ(prices.front(), 0) << "the first character is free";
    // The default comparison is used here, so two characters may cost the same as long as no price
    // is lower than the one before.
    EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end()));
}

} // namespace
