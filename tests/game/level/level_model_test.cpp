// Level models: the latest model published for the controller, the end of the cutscene phase (at
// its length or on a skip), a cutscene made as a timeline that starts when the loading screen
// goes, and the timer display.

#include "engine/anim/timeline.h"
#include "engine/anim/timeline_player.h"
#include "game/level/TimerScript.h"
#include "tests/game/level/gameplay_scene.h"

namespace gameplay_test {
namespace {

class LevelModelTest : public GameplaySceneTest {
protected:
    // Level 1 with a 6 s cutscene played by a timeline on its model: a cutscene camera that is
    // shown for the whole length and flies from z 0 to z 60, started when the loading screen goes.
    GameplayScript_Handler& buildTimelineCutscene() {
        dir.write("timelines/Intro.json", R"({"length": 6, "tracks": [
            {"target": "CutsceneCamera", "kind": "activation",
             "keys": [{"time": 0, "active": true}, {"time": 6, "active": false}]},
            {"target": "CutsceneCamera", "kind": "transform",
             "keys": [{"time": 0, "position": [0, 10, 0]}, {"time": 6, "position": [0, 10, 60]}]}
        ]})");
        game::keys::SelectedLevel.write(settings(), 1);
        GameplayScript_Handler& g = build(withCutScenes({0.0f, 6.0f}));
        SceneObject& root = *g.Levels[1];
        camera = object("CutsceneCamera", false, &root).ref();
        cutscene = refTo(root.add<engine::TimelinePlayer>());
        cutscene->timeline =
            engine::AssetRef<engine::Timeline>(rt().assets().find<engine::Timeline>("Intro"));
        EXPECT_TRUE(cutscene->timeline);
        cutscene->bindings = {camera};
        cutscene->playOnActivate = true;
        cutscene->delay = g.loadingScreenDisplayTime;
        return g;
    }
    static SceneOptions withCutScenes(std::vector<float> lengths) {
        SceneOptions options;
        options.cutScenes = std::move(lengths);
        return options;
    }
    // What the scene's skip button does: end the cutscene phase and the cutscene's content.
    void pressSkip() {
        model(1).skipCutSceneHandler();
        cutscene->skipToEnd();
    }

    Ref<SceneObject> camera;
    Ref<engine::TimelinePlayer> cutscene;
};

// Scene files set these fields and bind these operations to buttons and scene events by name.
TEST_F(LevelModelTest, TheLevelKindsOfferEverySceneFieldAndControlOperationByItsName) {
    struct Kind {
        const char* name;
        std::vector<const char*> fields;
        std::vector<const char*> operations;
    };
    const Kind kinds[] = {
        {"GameplayScript_Handler",
         {"CE",
          "Therm",
          "isTherm",
          "lerpDuration",
          "blur",
          "Environment",
          "SHOOT",
          "AUDIO",
          "Googles",
          "AdWAitPanel",
          "gun",
          "forward_Transform",
          "backward_Transform",
          "on_off",
          "cars",
          "path",
          "isTurning",
          "Convey",
          "dummyConvey",
          "objDialoug",
          "objText",
          "gpButtons",
          "loadingScreen",
          "loadingScreenDisplayTime",
          "LoadingImage",
          "Isloading",
          "loading_Text",
          "pauseScreen",
          "failedScreen",
          "completeScreen",
          "Levels",
          "displayAdOnce",
          "primaryObjectives",
          "levelCompleteTest",
          "levelFailedTest",
          "selectedLevel",
          "unlockedLevel",
          "skipCutScene",
          "totalCoinsEarned",
          "timerText",
          "spawnedLevel",
          "currentLevelModel",
          "totalCoins",
          "rewardedAd",
          "spinnerImage",
          "timeToBeAlotedAfterRewardedVideo",
          "timeBar",
          "gameAds"},
         {"OK", "skipButtonPressed", "pauseGameDialoug", "resumeGameplay", "restartGame", "home",
          "Googgle_on_off", "ThermalEffect", "SOUNDON", "plays", "playButtonSound",
          "displayTimerScript", "levelFail_CompleteStatusEvent", "next", "VideoRewarded",
          "showButtons", "hideButtons", "ObjectiveDialoug"}},
        {"LevelModel_Handler",
         {"primaryObjective", "secondaryObjectives", "containsCutScene", "cutSceneDuration",
          "timeAloted", "timerScript", "isTimeOn", "spawnPoint"},
         {"skipCutSceneHandler", "cutSceneCalled"}},
        {"TimerScript", {}, {}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const engine::KindDesc* kind = fx.kinds.find(k.name);
        ASSERT_NE(kind, nullptr);
        for (const char* field : k.fields) {
            const engine::FieldDesc* desc = kind->field(field);
            ASSERT_NE(desc, nullptr) << field;
            EXPECT_TRUE(desc->read) << field << " can be set in a scene file";
        }
        for (const char* op : k.operations) {
            EXPECT_NE(kind->operation(op), nullptr) << op;
        }
    }
}

TEST_F(LevelModelTest, TheModelCreatedLastIsTheOneTheConvoyStartsAt) {
    game::keys::SelectedLevel.write(settings(), 2);
    GameplayScript_Handler& g = build();
    fx.frame();
    EXPECT_EQ(LevelModel_Handler::LMH(rt()).get(), &model(2));

    // A second model activated in the same scene takes over; activating the first one again does
    // not, since a component is created once.
    g.Levels[1]->setActive(true);
    g.Levels[2]->setActive(false);
    g.Levels[2]->setActive(true);
    EXPECT_EQ(LevelModel_Handler::LMH(rt()).get(), &model(1));
    g.startMove();
    EXPECT_EQ(g.Convey->transform().position(), model(1).spawnPoint->transform().position());

    g.Levels[1]->setActive(false);
    rt().destroy(*g.Levels[1]);
    fx.frame();
    EXPECT_FALSE(LevelModel_Handler::LMH(rt())) << "a destroyed model is not published";
}

TEST_F(LevelModelTest, ATimelineCutsceneRunsFromTheLoadingScreensEndToTheObjective) {
    GameplayScript_Handler& g = buildTimelineCutscene();
    fx.advance(2.9);
    EXPECT_TRUE(active(g.loadingScreen));
    EXPECT_FALSE(cutscene->isPlaying());
    EXPECT_FALSE(active(camera));

    fx.advance(0.2);
    EXPECT_FALSE(active(g.loadingScreen));
    EXPECT_TRUE(cutscene->isPlaying());
    EXPECT_TRUE(active(camera));
    EXPECT_FALSE(active(g.gpButtons[0]));

    fx.advance(5.6);
    EXPECT_FALSE(active(g.objDialoug));
    EXPECT_TRUE(active(camera));
    EXPECT_GT(camera->transform().localPosition().z, 50.0f);

    fx.advance(0.4);
    EXPECT_TRUE(active(g.objDialoug));
    EXPECT_EQ(g.objText->text, "Objective 1");
    EXPECT_TRUE(active(g.gpButtons[0]));
    EXPECT_FALSE(active(camera)) << "the cutscene ends with the objective";
    EXPECT_FALSE(cutscene->isPlaying());
    EXPECT_FALSE(model(1).skipCutScene);
}

TEST_F(LevelModelTest, ASkipEndsTheCutsceneAndOpensTheObjectiveOnceAtTheSkip) {
    GameplayScript_Handler& g = buildTimelineCutscene();
    fx.advance(6.2);
    ASSERT_TRUE(active(g.skipCutScene));
    pressSkip();

    EXPECT_TRUE(model(1).skipCutScene);
    EXPECT_TRUE(active(g.objDialoug));
    EXPECT_TRUE(active(g.gpButtons[0]));
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_FALSE(active(camera)) << "the skip leaves the camera where the cutscene's end does";
    EXPECT_FLOAT_EQ(camera->transform().localPosition().z, 60.0f);

    g.OK();
    fx.advance(4.0);
    EXPECT_FALSE(active(g.objDialoug)) << "the rest of the cutscene's time opens nothing";
    EXPECT_TRUE(active(g.gpButtons[0]));
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(LevelModelTest, ACutsceneWhoseModelIsGoneOrWithoutAControllerEndsWithoutACrash) {
    // The model goes while its routine waits on the controller: the end does nothing.
    GameplayScript_Handler& g = build(withCutScenes({4.0f}));
    fx.advance(3.1);
    rt().destroy(*g.Levels[0]);
    fx.advance(5.0);
    EXPECT_FALSE(active(g.objDialoug));

    // No live controller: the end and the skip each say what is missing (the runtime logs what a
    // routine or a button's call throws).
    fx.reset();
    SceneObject& root = rt().createObject("Level");
    auto& m = root.add<LevelModel_Handler>();
    m.cutSceneDuration = 1.0f;
    m.startRoutine(m.cutSceneCalled());
    fx.advance(1.1);
    EXPECT_EQ(fx.logs().count("no live GameplayScript_Handler (gsh)"), 1);
    EXPECT_THROW(m.skipCutSceneHandler(), engine::MissingReference);
    EXPECT_TRUE(m.skipCutScene);
}

TEST_F(LevelModelTest, TheTimerDisplayShowsOnlyOnAModelWithItsTimeOn) {
    GameplayScript_Handler& g = build();
    SceneObject& timer = object("Timer", false, g.Levels[0].get());
    model(0).timerScript = refTo(timer.add<game::TimerScript>());
    fx.frame();

    model(0).isTimeOn = false;
    g.displayTimerScript();
    EXPECT_FALSE(timer.activeSelf());
    model(0).isTimeOn = true;
    g.displayTimerScript();
    EXPECT_TRUE(timer.activeInHierarchy());
}

} // namespace
} // namespace gameplay_test
