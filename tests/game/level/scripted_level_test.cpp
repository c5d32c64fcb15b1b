// Scripted levels built in code on the small gameplay scene: the level director (characters,
// task panel, task button and its pending action, coins, delayed completion), a task list on
// level 1 with its tasks' trigger zones, the demo level's wave counter, and the event components.

#include "engine/anim/timeline_player.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/level/CollosionEvents.h"
#include "game/level/DemoLevel.h"
#include "game/level/LevelManager.h"
#include "game/level/OnEnableDisable.h"
#include "game/level/TaskHandeler.h"
#include "game/level/TaskTriger.h"
#include "tests/game/level/gameplay_scene.h"

#include <nlohmann/json.hpp>

namespace gameplay_test {
namespace {

using game::LevelManager;
using game::TaskHandeler;
using game::TaskTriger;

// Tests build a scene with one of the builders, drive it through the director, the task list or a
// zone's enter and leave calls, and read back objects, log lines and trace rows. The builders fill
// `director` and `tasksRef`, so helpers such as `zone`, `place` and `controlsScale` may be used
// only after the matching builder has run.
class ScriptedLevelTest : public GameplaySceneTest {
protected:
    // The timeline file has to exist before buildDirector looks it up under the name "Fade". Its
    // one track switches the object named "Fade" on at 0 s and off at 1 s.
    ScriptedLevelTest() {
        dir.write("timelines/Fade.json", R"({"length": 1, "tracks": [
            {"target": "Fade", "kind": "activation",
             "keys": [{"time": 0, "active": true}, {"time": 1, "active": false}]}]})");
        keepRows();
    }
    // Keeps the run's task and zone rows of the trace in `rows`.
    void keepRows() {
        // Clearing first lets a test that restarts the runtime call this again and count only the
        // rows of its new run.
        rows.clear();
        rt().trace().openSink([this](const std::string& line) {
            // Each trace line has to be a JSON object with a "kind": parse throws on anything
            // else, and the lookup on a const value has no fallback for a missing key.
            const nlohmann::json row = nlohmann::json::parse(line);
            if (row["kind"] == "task" || row["kind"] == "zone") {
                rows.push_back(row);
            }
        });
    }

    // The director: characters 0 and 1 (off, apart), their controls (hidden) and camera (off),
    // the task panel, the task button, two coin labels and the fade.
    LevelManager& buildDirector() {
        // The host stays off until the end of the function, so that both components have their
        // fields filled before they are first activated.
        SceneObject& host = object("Director", false);
        LevelManager& d = host.add<LevelManager>();
        d.environemnt = object("Scenery", false).ref();
        for (int i = 0; i < 2; ++i) {
            SceneObject& character = object("Character " + std::to_string(i), false);
            // Character 0 stands at x 100 and character 1 at x 200. A test can therefore tell a
            // character that was moved from one that was left alone.
            character.transform().setPosition({100.0f * static_cast<float>(i + 1), 0.0f, 0.0f});
            d.player.push_back(character.ref());
        }
        d.playerUi = object("Controls", true).ref();
        // The controls are hidden by a zero scale while their object stays active, which is why
        // tests read controlsScale() for them and not active().
        d.playerUi->transform().setLocalScale(glm::vec3(0.0f));
        d.playerCam = object("PlayerCamera", false).ref();
        d.screenUi = object("TaskPanel", false).ref();
        d.taskDisc = refTo(object("TaskText", true).add<engine::Text>());
        d.TaskButton = object("TaskButton", false).ref();
        for (int i = 0; i < 2; ++i) {
            d.scoreText.push_back(
                refTo(object("Coins " + std::to_string(i), true).add<engine::Text>()));
        }
        SceneObject& fade = object("Fade", false);
        auto& player = host.add<engine::TimelinePlayer>();
        player.timeline =
            engine::AssetRef<engine::Timeline>(rt().assets().find<engine::Timeline>("Fade"));
        // The timeline names its target only by text; this binding supplies the object it
        // switches.
        player.bindings = {fade.ref()};
        d.fadeScreen = refTo(player);
        // Activation comes last, once the characters, panel, labels and fade are all in place.
        host.setActive(true);
        director = refTo(d);
        return d;
    }

    // The gameplay scene with the director, playing level 1 of two, past the objective dialog.
    LevelManager& buildPlaying() {
        // The selection is stored before build(), so that the scene comes up on level 1 and not on
        // whatever was stored before.
        game::keys::SelectedLevel.write(settings(), 1);
        build(SceneOptions().withLevels(2).withLoadingTime(0.5f));
        LevelManager& d = buildDirector();
        // 0.6 s passes the 0.5 s loading screen, and OK() then closes the objective dialog so that
        // game time runs on.
        fx.advance(0.6);
        controller->OK();
        return d;
    }

    // Level 1 carries a task list of `tasks` tasks played with `listPlayer`, started 1 s after the
    // objective dialog; task k's objects are "Task k" below the model, holding a zone "Zone k".
    // The last task has no `PLayerPosition`; the others put the character at "End k".
    TaskHandeler& buildTaskList(int tasks, int listPlayer = 1) {
        game::keys::SelectedLevel.write(settings(), 1);
        build(SceneOptions().withLevels(2).withLoadingTime(0.5f));
        buildDirector();
        SceneObject& level = *controller->Levels[1];
        TaskHandeler& list = level.add<TaskHandeler>();
        // The director's own number is 0 in these tests, so the default of 1 here shows whether
        // the list's character replaces it.
        list.playerNumber = listPlayer;
        list.delay = 1.0f;
        SceneObject& spawn = object("PlayerSpawn", true, &level);
        // The place and the 90 degree turn differ from both characters' starting poses, so taking
        // over either one is visible.
        spawn.transform().setPosition({5.0f, 0.0f, 5.0f});
        spawn.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
        list.playerSpawn = spawn.ref();
        for (int k = 0; k < tasks; ++k) {
            game::LevelTask task;
            task.TaskDiscription = "Task text " + std::to_string(k);
            // The task's objects start off, which keeps the zone below them inactive in the
            // hierarchy until the list shows the task.
            SceneObject& objects = object("Task " + std::to_string(k), false, &level);
            SceneObject& zone = object("Zone " + std::to_string(k), true, &objects);
            zone.add<engine::BoxCollider>().isTrigger = true;
            zone.add<TaskTriger>();
            task.Tasks = objects.ref();
            // "End 0" is at z 20 and "End 1" at z 40. With three tasks, k = 2 fails this test and
            // its position reference stays empty.
            if (k + 1 < tasks) {
                SceneObject& end = object("End " + std::to_string(k), true, &level);
                end.transform().setPosition({0.0f, 0.0f, 20.0f * static_cast<float>(k + 1)});
                task.PLayerPosition = end.ref();
            }
            list.levelTask.push_back(task);
        }
        tasksRef = refTo(list);
        return list;
    }
    // From the scene's start to the first task shown.
    void playToFirstTask() {
        // The list's delay runs for 0.5 s until the dialog opens and for another 1.1 s after OK(),
        // 1.6 s in all, which is past its 1 s.
        fx.advance(0.6);
        controller->OK();
        fx.advance(1.1);
    }

    TaskTriger& zone(int task) {
        // Relies on buildTaskList adding the zone as the first child of the task's objects. It
        // also works for a task that isn't shown yet, as the lookup doesn't depend on the objects
        // being active.
        return *tasksRef->levelTask[static_cast<size_t>(task)].Tasks->child(0)->get<TaskTriger>();
    }
    bool taskActive(int task) {
        return tasksRef->levelTask[static_cast<size_t>(task)].Tasks->activeSelf();
    }
    // A collider of an object with `tag`, to enter and leave zones with by hand: far from every
    // zone, so the physics world pairs it with none.
    engine::Collider& visitor(const std::string& tag) {
        SceneObject& o = object("Visitor " + tag, true);
        o.setTag(tag);
        // The counter goes up with each visitor, giving x -1000, -2000 and so on, so visitors
        // don't overlap one another either.
        o.transform().setPosition({-1000.0f * static_cast<float>(++visitors), 0.0f, 0.0f});
        return o.add<engine::BoxCollider>();
    }
    // An event that switches `target` on.
    static engine::SceneEvent showing(SceneObject& target) {
        // The reference and the operation are what the call acts on; `target` and `call` repeat
        // them as text, in the form a scene file uses.
        engine::EventCall call;
        call.object = target.ref();
        call.objectOperation = engine::EventCall::ObjectOperation::SetActive;
        call.args = {true};
        call.target = "#" + target.name();
        call.call = "setActive";
        engine::SceneEvent event;
        event.add(call);
        return event;
    }
    // An event that calls `operation` (without arguments) on `target`.
    engine::SceneEvent calling(engine::Component& target, const char* operation) {
        engine::EventCall call;
        call.component = target.ref();
        // The operation is looked up by name among those the component's kind offers. A name it
        // doesn't offer gives null, so `operation` has to be spelled as it is registered.
        call.operation = target.kind()->operation(operation);
        call.target = "#" + target.object().name();
        call.call = operation;
        engine::SceneEvent event;
        event.add(call);
        return event;
    }
    glm::vec3 place(int character) {
        return director->player[static_cast<size_t>(character)]->transform().position();
    }
    float controlsScale() { return director->playerUi->transform().localScale().x; }
    // Returns copies in the order the rows were written, so an index into the result is also the
    // order of events. `kind` can only be "task" or "zone", as keepRows drops the rest.
    std::vector<nlohmann::json> rowsOf(const char* kind) {
        std::vector<nlohmann::json> found;
        for (const auto& row : rows) {
            if (row["kind"] == kind) {
                found.push_back(row);
            }
        }
        return found;
    }

    Ref<LevelManager> director;
    Ref<TaskHandeler> tasksRef;
    std::vector<nlohmann::json> rows;
    int visitors = 0;
};

// [SECTION] Director

TEST_F(ScriptedLevelTest, PlayerEnableLogsAtOnceAndBringsTheCharacterOnAfterItsDelay) {
    // With a delay of 2 s the character is still off at 1.9 s and on at 2.1 s, while the log line
    // is there before any time has passed. The log texts are matched exactly as the director
    // writes them, spelling included.
    LevelManager& d = buildDirector();
    d.playerNumber = 1;
    d.PlayerEnable(2.0f);
    EXPECT_EQ(fx.logs().count("Kids camera setting chnage"), 1);
    EXPECT_FALSE(fx.logs().contains("Mother"));
    fx.advance(1.9);
    EXPECT_FALSE(active(d.player[1]));
    EXPECT_EQ(controlsScale(), 0.0f);
    fx.advance(0.2);
    EXPECT_TRUE(active(d.player[1]));
    EXPECT_FALSE(active(d.player[0]));
    EXPECT_EQ(controlsScale(), 1.0f);
    EXPECT_TRUE(active(d.playerCam));

    // The same calls for character 0. The disable is asked for right after an enable without
    // delay, and by 1.1 s its 1 s wait is over, so the character, controls and camera all end up
    // off.
    d.playerNumber = 0;
    d.PlayerEnable(0.0f);
    EXPECT_EQ(fx.logs().count("Mother camera setting chnage"), 1);
    d.PlayerDisable(1.0f);
    fx.advance(1.1);
    EXPECT_FALSE(active(d.player[0]));
    EXPECT_EQ(controlsScale(), 0.0f);
    EXPECT_FALSE(active(d.playerCam));
}

TEST_F(ScriptedLevelTest, APlayerNumberOutsideTheCharactersIsOneLineAndChangesNothing) {
    LevelManager& d = buildDirector();
    // Character 1 is switched on by hand and character 0 is left off, so a wrong enable or a wrong
    // disable would each change something the test checks.
    d.player[1]->setActive(true);
    // Two characters make 0 and 1 the valid numbers, so 2 is the first one past the end.
    d.playerNumber = 2;
    d.PlayerEnable(0.0f);
    d.PlayerDisable(0.0f);
    // The frames give any routine started with a zero delay the chance to run before the state is
    // checked. The count of two is one line from PlayerEnable and one from PlayerDisable.
    fx.frames(2);
    EXPECT_EQ(fx.logs().count("playerNumber 2 names no character of player (2)"), 2);
    EXPECT_FALSE(active(d.player[0]));
    EXPECT_TRUE(active(d.player[1]));
    EXPECT_EQ(controlsScale(), 0.0f);
    EXPECT_FALSE(active(d.playerCam));
}

TEST_F(ScriptedLevelTest, WatchAndWinIsRefusedForFourSecondsAfterItIsAccepted) {
    LevelManager& d = buildDirector();
    d.WatchAndWin();
    EXPECT_FALSE(d.rewadedVideoFlag);
    fx.advance(2.0);
    // This call comes 2 s into the wait. The flag is still down at 3.9 s and up at 4.1 s; had this
    // call started the wait again, it would stay down until 6 s.
    d.WatchAndWin();
    fx.advance(1.9);
    EXPECT_FALSE(d.rewadedVideoFlag);
    fx.advance(0.2);
    EXPECT_TRUE(d.rewadedVideoFlag) << "the refused second call did not re-arm the wait";
    // With the flag up again, the next call is accepted and takes it down at once.
    d.WatchAndWin();
    EXPECT_FALSE(d.rewadedVideoFlag);
}

TEST_F(ScriptedLevelTest, ARewardedVideoPaysOneHundredCoinsShownOnEveryLabel) {
    // The balance is stored before the scene is built, so the labels already show 250 when play
    // starts. The reward then makes it 350 both in the settings and on the labels.
    game::keys::TotalCoinsEarned.write(settings(), 250);
    LevelManager& d = buildPlaying();
    EXPECT_EQ(d.scoreText[1]->text, "250");
    d.RewadedVideoSuccess();
    EXPECT_EQ(stored(game::keys::TotalCoinsEarned), 350);
    for (const auto& label : d.scoreText) {
        EXPECT_EQ(label->text, "350");
    }
}

TEST_F(ScriptedLevelTest, LevelCompleteWithDelayOpensTheCompleteDialogTwoSecondsAfterItsDelay) {
    LevelManager& d = buildPlaying();
    // The 5 s delay and the dialog's own 2 s add up to 7 s: closed at 6.9 s, open at 7.1 s.
    d.LevelCompleteWithDelay(5.0f);
    fx.advance(6.9);
    EXPECT_FALSE(active(controller->completeScreen));
    fx.advance(0.2);
    EXPECT_TRUE(active(controller->completeScreen));
}

TEST_F(ScriptedLevelTest, TheDirectorsWaitsStandStillWhileTheGameIsPaused) {
    LevelManager& d = buildPlaying();
    // Three waits of different lengths start together: 1 s for the character, 4 s for the video
    // flag and 3 s for the level's completion.
    d.PlayerEnable(1.0f);
    d.WatchAndWin();
    d.LevelCompleteWithDelay(3.0f);
    rt().clock().setTimeScale(0.0f);
    // Ten seconds would be enough for all three waits if they ran on real time. At time scale 0
    // none of them moves.
    fx.advance(10.0);
    EXPECT_FALSE(active(d.player[0]));
    EXPECT_FALSE(d.rewadedVideoFlag);
    EXPECT_FALSE(controller->outcomeStarted());
    rt().clock().setTimeScale(1.0f);
    // After 4.1 s of running time each of the three waits is over. The dialog needs 3 s plus 2 s,
    // so it is checked only after the further second, at 5.1 s.
    fx.advance(4.1);
    EXPECT_TRUE(active(d.player[0]));
    EXPECT_TRUE(d.rewadedVideoFlag);
    EXPECT_TRUE(controller->outcomeStarted());
    fx.advance(1.0);
    EXPECT_TRUE(active(controller->completeScreen));
}

TEST_F(ScriptedLevelTest, APressRunsThePendingActionOnceAndHidesTheTaskButton) {
    buildTaskList(3);
    playToFirstTask();
    LevelManager& d = *director;
    SceneObject& first = object("First", false);
    SceneObject& second = object("Second", false);
    // The two delays differ so that they can be told apart: the first event is raised within the
    // press itself, not 0.5 s after it, and the second one 3 s after the press.
    d.TaskButtonEnable(0.5f, showing(first), 3.0f, showing(second));
    EXPECT_TRUE(active(d.TaskButton));

    d.TaskButtonPress();
    EXPECT_EQ(fx.logs().count("TaskButtonPress"), 1);
    EXPECT_TRUE(active(first.ref()));
    EXPECT_FALSE(active(second.ref()));
    EXPECT_FALSE(active(d.TaskButton)) << "a second tap would end the next task at once";
    // The press also ends the current task, moving the list from task 0 to task 1.
    EXPECT_EQ(tasksRef->taskNo, 1);
    // The pending action stays until a zone writes another.
    EXPECT_EQ(d.TaskDelay2, 3.0f);
    EXPECT_FALSE(d.triggerEvent1.empty());
    fx.advance(2.9);
    EXPECT_FALSE(active(second.ref()));
    fx.advance(0.2);
    EXPECT_TRUE(active(second.ref()));
}

TEST_F(ScriptedLevelTest, PlayPathSoundWithoutASourceDoesNothing) {
    LevelManager& d = buildDirector();
    // buildDirector assigns no sound source. An empty log shows that the call returns quietly, and
    // that building the director logs nothing either.
    d.PlayPathSound();
    EXPECT_TRUE(fx.logs().lines().empty());
}

// [SECTION] Task list

TEST_F(ScriptedLevelTest, TheListPutsItsOwnCharacterAtTheSpawnAndShowsTheFirstTaskAfterItsDelay) {
    buildTaskList(3, 1);
    // The list's 1 s runs from the level's start, half of it under the loading screen.
    fx.advance(0.6);
    controller->OK();
    // 0.5 s before the dialog and 0.3 s after it make 0.8 s, still short of the list's 1 s. The
    // next 0.3 s brings it to 1.1 s.
    fx.advance(0.3);
    EXPECT_FALSE(active(director->screenUi));
    EXPECT_FALSE(taskActive(0));
    fx.advance(0.3);

    EXPECT_EQ(director->playerNumber, 1);
    EXPECT_EQ(place(1), glm::vec3(5.0f, 0.0f, 5.0f)) << "the list's character starts at the spawn";
    EXPECT_NEAR(director->player[1]->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(place(0), glm::vec3(100.0f, 0.0f, 0.0f)) << "the previous character stays";
    EXPECT_TRUE(active(director->player[1]));
    EXPECT_TRUE(active(director->screenUi));
    EXPECT_EQ(director->taskDisc->text, "Task text 0");
    EXPECT_TRUE(taskActive(0));
    ASSERT_EQ(rowsOf("task").size(), 1U);
    // The whole row is compared, so an additional key would fail the test. The time and frame are
    // taken from the row itself: they have to be present, but their values are left open.
    EXPECT_EQ(rowsOf("task")[0], (nlohmann::json{{"t", rowsOf("task")[0]["t"]},
                                                 {"frame", rowsOf("task")[0]["frame"]},
                                                 {"kind", "task"},
                                                 {"level", 1},
                                                 {"task", 0},
                                                 {"text", "Task text 0"}}));
}

TEST_F(ScriptedLevelTest, AListCharacterOutsideTheDirectorsIsOneLineAndTheTaskStillShows) {
    // The list asks for character 4 where the director has two. The director keeps its number 0,
    // neither character is switched on or moved, and the first task's text still appears.
    buildTaskList(2, 4);
    playToFirstTask();
    EXPECT_EQ(fx.logs().count("playerNumber 4 names no character"), 1);
    EXPECT_EQ(director->playerNumber, 0);
    EXPECT_FALSE(active(director->player[0]));
    EXPECT_FALSE(active(director->player[1]));
    EXPECT_EQ(place(0), glm::vec3(100.0f, 0.0f, 0.0f));
    EXPECT_EQ(director->taskDisc->text, "Task text 0");
}

TEST_F(ScriptedLevelTest, StartNewTaskShowsTheNextTasksObjectsAtOnceAndItsTextAfterTheDelay) {
    buildTaskList(3);
    playToFirstTask();
    // The call does its work in two steps. The move, the swap of task objects and the hiding of
    // the panel happen before it returns; the new text and the panel wait for the 3 s.
    tasksRef->StartNewTask(3.0f);
    EXPECT_EQ(place(1), glm::vec3(0.0f, 0.0f, 20.0f)) << "moved to the ended task's position";
    EXPECT_FALSE(taskActive(0));
    EXPECT_TRUE(taskActive(1));
    EXPECT_FALSE(active(director->screenUi));
    fx.advance(2.9);
    EXPECT_FALSE(active(director->screenUi));
    // The label keeps the ended task's text during the wait, which isn't seen because the panel is
    // hidden.
    EXPECT_EQ(director->taskDisc->text, "Task text 0");
    fx.advance(0.2);
    EXPECT_TRUE(active(director->screenUi));
    EXPECT_EQ(director->taskDisc->text, "Task text 1");
    ASSERT_EQ(rowsOf("task").size(), 2U);
    EXPECT_EQ(rowsOf("task")[1]["task"], 1);
}

TEST_F(ScriptedLevelTest, TheLastTaskWithoutAPositionEndsWhereTheCharacterStands) {
    buildTaskList(2);
    playToFirstTask();
    // This takes the list from task 0 to task 1, the last of two, and moves the character to "End
    // 0".
    tasksRef->StartNewTask(0.0f);
    fx.frame();
    // The character is put somewhere no task names, so any move by the next call would show.
    // Clearing the log leaves only what that call writes.
    director->player[1]->transform().setPosition({7.0f, 0.0f, 7.0f});
    fx.logs().clear();

    tasksRef->StartNewTask(0.0f);
    fx.frames(2);
    // The message counts tasks from 0, so "1 of 2" is the last one. It has to be the only line:
    // the missing position must not add another.
    EXPECT_EQ(fx.logs().count("StartNewTask after the last task (1 of 2); nothing changes"), 1);
    EXPECT_EQ(fx.logs().lines().size(), 1U);
    EXPECT_EQ(tasksRef->taskNo, 1);
    EXPECT_TRUE(taskActive(1));
    EXPECT_TRUE(active(director->screenUi));
    EXPECT_EQ(place(1), glm::vec3(7.0f, 0.0f, 7.0f));
}

TEST_F(ScriptedLevelTest, ATaskListIsWrittenInASceneFileWithItsTasksAsRecords) {
    // The list refers to objects by id that the file defines only further down, as its children.
    // The second task leaves out its position, which has to load as an empty reference and not as
    // an error.
    const auto file = dir.write("scenes/Tasks.json", R"({"objects": [
        {"id": "level", "name": "Level", "components": [
          {"kind": "TaskHandeler", "playerNumber": 1, "playerSpawn": "#spawn", "delay": 2,
           "levelTask": [
             {"TaskDiscription": "Find the key", "Tasks": "#task0", "PLayerPosition": "#spawn"},
             {"TaskDiscription": "Open the gate", "Tasks": "#task1"}]}],
         "children": [{"id": "spawn", "name": "Spawn"},
                      {"id": "task0", "name": "Task0", "active": false},
                      {"id": "task1", "name": "Task1", "active": false}]}]})");
    // An assertion that stops the test, because the lines after it dereference objects found by
    // id.
    ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadFileNow(file.string()));
    auto& list = *rt().findById("level")->get<TaskHandeler>();
    ASSERT_EQ(list.levelTask.size(), 2U);
    EXPECT_EQ(list.levelTask[0].TaskDiscription, "Find the key");
    EXPECT_EQ(list.levelTask[0].Tasks.get(), rt().findById("task0"));
    EXPECT_EQ(list.levelTask[0].PLayerPosition.get(), rt().findById("spawn"));
    EXPECT_FALSE(list.levelTask[1].PLayerPosition);
    EXPECT_EQ(list.delay, 2.0f);
}

TEST_F(ScriptedLevelTest, ASceneEventOffersTheTaskButtonWithEventsWrittenInItsArguments) {
    // The arguments are in TaskButtonEnable's order: first delay, first event, second delay,
    // second event. An event is written as a list of calls, so the empty list is an event that
    // does nothing.
    const auto file = dir.write("scenes/Offer.json", R"({"objects": [
        {"id": "dir", "name": "Director", "components": [
          {"kind": "LevelManager", "TaskButton": "#taskButton"}]},
        {"id": "taskButton", "name": "TaskButton", "active": false},
        {"id": "gate", "name": "Gate", "active": false},
        {"id": "zone", "name": "Zone", "components": [
          {"kind": "Button", "onClick": [
            {"target": "#dir:LevelManager", "call": "TaskButtonEnable",
             "args": [1.5, [{"target": "#gate", "call": "setActive", "args": [true]}],
                      0, []]}]}]}]})");
    ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadFileNow(file.string()));
    rt().findById("zone")->get<engine::Button>()->onClick.raise();
    const auto& d = *rt().findById("dir")->get<LevelManager>();
    EXPECT_TRUE(rt().findById("taskButton")->activeSelf());
    EXPECT_EQ(d.TaskDelay1, 1.5f);
    EXPECT_TRUE(d.triggerEvent2.empty());
    // The offer only stores its events. Raising the first one by hand shows that the call nested
    // in the arguments was bound to the gate.
    d.triggerEvent1.raise();
    EXPECT_TRUE(rt().findById("gate")->activeSelf());
}

// [SECTION] Trigger zones

TEST_F(ScriptedLevelTest, EachKindOfZoneAnswersTheCollidersItShould) {
    enum class Kind { Button, Direct, DirectWithFade, Complete };
    struct Case {
        Kind kind;
        const char* tag;
        const char* did; // the zone row written, or null
    };
    // Button and direct zones answer only the "Player" tag, while a complete zone also answers
    // "VIP" and "FirstCar". A null `did` means that nothing is switched on, no task ends and no
    // row is written.
    const Case cases[] = {
        {Kind::Button, "Player", "button"},         {Kind::Button, "VIP", nullptr},
        {Kind::Direct, "Player", "direct"},         {Kind::Direct, "", nullptr},
        {Kind::DirectWithFade, "Player", "direct"}, {Kind::Complete, "Player", "complete"},
        {Kind::Complete, "VIP", "complete"},        {Kind::Complete, "FirstCar", "complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.did ? c.did : "nothing") + " for tag '" + c.tag + "'");
        // Each case needs a fresh runtime. The sink is opened on the runtime's trace, so keepRows
        // has to follow the restart and come before the scene is built.
        restart();
        keepRows();
        buildTaskList(3);
        playToFirstTask();
        TaskTriger& z = zone(0);
        z.isButtonEnabler = c.kind == Kind::Button;
        z.levelComplet = c.kind == Kind::Complete;
        // The button zone gets the fade flag too, to show that the flag alone doesn't start the
        // fade: only a direct zone plays it.
        z.fadeFlag = c.kind == Kind::DirectWithFade || c.kind == Kind::Button;
        z.delay1 = 0.5f;
        SceneObject& cut = object("LastCutScene", false);
        z.LastCutScene = cut.ref();
        SceneObject& first = object("First", false);
        z.trigerEvent1 = showing(first);

        z.onTriggerEnter(visitor(c.tag));
        const bool player = std::string(c.tag) == "Player";
        EXPECT_EQ(active(director->TaskButton), c.kind == Kind::Button && player);
        EXPECT_EQ(active(first.ref()),
                  player && (c.kind == Kind::Direct || c.kind == Kind::DirectWithFade));
        // Raising the first event and ending the task go together, so the list is on task 1
        // exactly when the event's object is on.
        EXPECT_EQ(tasksRef->taskNo, active(first.ref()) ? 1 : 0);
        EXPECT_EQ(director->fadeScreen->isPlaying(), c.kind == Kind::DirectWithFade);
        EXPECT_EQ(active(cut.ref()), c.kind == Kind::Complete);
        const auto zoneRows = rowsOf("zone");
        // Checked with an assertion so that the index below can't run past the end of the rows.
        ASSERT_EQ(zoneRows.size(), c.did ? 1U : 0U);
        if (c.did != nullptr) {
            EXPECT_EQ(zoneRows[0]["id"], "'Level 1/Task 0/Zone 0'");
            EXPECT_EQ(zoneRows[0]["tag"], c.tag);
            EXPECT_EQ(zoneRows[0]["did"], c.did);
        }
        // A complete zone waits its 0.5 s and then the dialog's 2 s, 2.5 s in all: closed at 2.4
        // s, open at 2.6 s. For the other kinds the dialog has to stay closed at both times.
        fx.advance(2.4);
        EXPECT_FALSE(active(controller->completeScreen));
        fx.advance(0.2);
        EXPECT_EQ(active(controller->completeScreen), c.kind == Kind::Complete);
    }
}

TEST_F(ScriptedLevelTest, ACompleteZoneWithoutDelayShowsNoCutSceneAndAnyLeavingHidesTheButton) {
    buildTaskList(2);
    playToFirstTask();
    TaskTriger& z = zone(0);
    z.levelComplet = true;
    SceneObject& cut = object("LastCutScene", false);
    z.LastCutScene = cut.ref();
    // `delay1` isn't set here, unlike in the cases above, so the cut scene stays off and the
    // dialog needs only its own 2 s.
    z.onTriggerEnter(visitor("VIP"));
    EXPECT_FALSE(active(cut.ref()));
    fx.advance(1.9);
    EXPECT_FALSE(active(controller->completeScreen));
    fx.advance(0.2);
    EXPECT_TRUE(active(controller->completeScreen));

    // The button is switched on by hand, as no zone offered it. Leaving takes it away whatever the
    // tag, even by way of a zone whose task isn't the one that offered it.
    director->TaskButton->setActive(true);
    zone(1).onTriggerLeave(visitor("Untagged"));
    EXPECT_FALSE(active(director->TaskButton));
}

TEST_F(ScriptedLevelTest, ADirectZoneEntersEveryTimeAndEndsOneTaskAPass) {
    buildTaskList(3);
    playToFirstTask();
    zone(0).delay1 = 1.0f;
    zone(1).delay1 = 1.0f;
    // One collider goes through the three zones, so a zone must not depend on meeting a new
    // visitor.
    engine::Collider& walker = visitor("Player");
    zone(0).onTriggerEnter(walker);
    fx.advance(1.1);
    EXPECT_EQ(director->taskDisc->text, "Task text 1");
    zone(1).onTriggerEnter(walker);
    fx.advance(1.1);
    EXPECT_EQ(director->taskDisc->text, "Task text 2");
    // The last task's zone has no task after it: the list stays on it.
    zone(2).onTriggerEnter(walker);
    EXPECT_EQ(tasksRef->taskNo, 2);
    EXPECT_EQ(fx.logs().count("StartNewTask after the last task"), 1);
    std::vector<int> shown;
    for (const auto& row : rowsOf("task")) {
        shown.push_back(row["task"].get<int>());
    }
    // One row for each task shown, in order. The pass through the last zone adds none.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
}

// [SECTION] Demo waves

TEST_F(ScriptedLevelTest, TheThirdDeathStartsTheSecondWaveAndTheFifthCompletesOnce) {
    buildPlaying();
    // The object stays off until both waves are filled, since the count of 3 checked after the
    // first frame comes from the first wave.
    SceneObject& host = object("Demo", false);
    auto& demo = host.add<game::DemoLevel>();
    for (int i = 0; i < 3; ++i) {
        demo.wave1.push_back(object("Wave1 " + std::to_string(i), true).ref());
    }
    for (int i = 0; i < 2; ++i) {
        demo.wave2.push_back(object("Wave2 " + std::to_string(i), false).ref());
    }
    host.setActive(true);
    fx.frame();
    EXPECT_EQ(demo.enemyinWave, 3);
    const int balance = stored(game::keys::TotalCoinsEarned);

    demo.EnemyDied();
    demo.EnemyDied();
    EXPECT_FALSE(demo.waveChanged);
    EXPECT_FALSE(active(demo.wave2[0]));
    // The third death uses up the first wave: the kill count goes back to 0, the target becomes
    // the second wave's 2 and its enemies are switched on. Two more deaths then complete the
    // level.
    demo.EnemyDied();
    EXPECT_TRUE(demo.waveChanged);
    EXPECT_EQ(demo.enemykilled, 0);
    EXPECT_EQ(demo.enemyinWave, 2);
    EXPECT_TRUE(active(demo.wave2[0]) && active(demo.wave2[1]));
    demo.EnemyDied();
    EXPECT_FALSE(controller->outcomeStarted());
    demo.EnemyDied();
    EXPECT_TRUE(controller->outcomeStarted());
    // A sixth death, after the outcome has started, must not complete the level again. One outcome
    // and a single reward added to the balance show that it doesn't.
    demo.EnemyDied();
    fx.advance(2.1);
    EXPECT_TRUE(active(controller->completeScreen));
    EXPECT_EQ(GameplayScript_Handler::outcomes(rt()).count, 1);
    EXPECT_EQ(stored(game::keys::TotalCoinsEarned), balance + SceneOptions{}.rewards[1]);
}

// [SECTION] Event components

TEST_F(ScriptedLevelTest, CollisionEventsAnswerTheirTagAndTheirObjectComingAndGoing) {
    SceneObject& counters = object("Counters", true);
    // The demo level serves here as something to observe: NextWave shows in `waveChanged` and
    // EnemyDied in `enemykilled`.
    auto& demo = counters.add<game::DemoLevel>();
    SceneObject& host = object("Events", false);
    auto& events = host.add<game::CollosionEvents>();
    events.trigerTag = "Player";
    SceneObject& entered = object("Entered", false);
    events.trigger = showing(entered);
    events.enable = calling(demo, "NextWave");
    events.disable = calling(demo, "EnemyDied");
    demo.enemyinWave = 10;

    // The host is switched on only now, with its events in place, so that this activation raises
    // `enable`.
    host.setActive(true);
    EXPECT_TRUE(demo.waveChanged);
    events.onTriggerEnter(visitor("VIP"));
    EXPECT_FALSE(active(entered.ref()));
    events.onTriggerEnter(visitor("Player"));
    EXPECT_TRUE(active(entered.ref()));
    host.setActive(false);
    EXPECT_EQ(demo.enemykilled, 1);
}

TEST_F(ScriptedLevelTest, ObjectsThatGoWithTheirSceneRaiseNothingIntoIt) {
    SceneObject& counters = object("Counters", true);
    auto& demo = counters.add<game::DemoLevel>();
    demo.enemyinWave = 10;
    // This object can be active from the start because only its `disable` event is filled.
    auto& events = object("Events", true).add<game::CollosionEvents>();
    events.disable = calling(demo, "EnemyDied");
    auto& guns = object("GunSwitch", false).add<game::OnEnableDisable>();
    guns.Guns = object("Guns", false).ref();
    guns.canvas = refTo(object("Canvas", true).add<engine::Canvas>());
    guns.SelectionCamera = refTo(object("SelectionCamera", true).add<engine::Camera>());
    guns.object().setActive(true);
    EXPECT_TRUE(active(guns.Guns));
    EXPECT_EQ(guns.canvas->camera, guns.SelectionCamera->object().ref());
    // The mode is changed by hand so that going back to Screen when the object is switched off can
    // be seen.
    guns.canvas->mode = engine::CanvasMode::World;
    guns.object().setActive(false);
    EXPECT_FALSE(active(guns.Guns));
    EXPECT_EQ(guns.canvas->mode, engine::CanvasMode::Screen);
    // Switched on again so that this component, like the event component, is still active when the
    // scene goes.
    guns.object().setActive(true);
    fx.logs().clear();

    std::vector<std::string> calls;
    rt().trace().openSink([&calls](const std::string& line) {
        if (line.find("\"kind\":\"call\"") != std::string::npos) {
            calls.push_back(line);
        }
    });
    ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadNow("MainMenu"));
    // The text after << is evaluated only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_TRUE(fx.logs().lines().empty()) << fx.logs().lines().front().text;
}

} // namespace
} // namespace gameplay_test
