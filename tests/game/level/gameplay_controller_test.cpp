// The gameplay controller from the scene's opening to the start of play: which level starts and
// how, the loading screen and bar, the cutscene and the objective dialog, pause, the toggles.

#include "game/combat/CameraEffect.h"
#include "game/combat/Convey.h"
#include "tests/game/level/gameplay_scene.h"

#include <glm/gtc/quaternion.hpp>

namespace gameplay_test {
namespace {

using game::keys::ComingFromGP;
using game::keys::objectiveAd;
using game::keys::SelectedLevel;

class GameplayControllerTest : public GameplaySceneTest {};

TEST_F(GameplayControllerTest,
       WithNoStoredLevelLevelZeroStartsWithSilentMenuMusicAndTheConvoyStill) {
    GameplayScript_Handler& g = build();
    // The level is chosen and set up in the first frame after build(), so the checks come after
    // it.
    fx.frame();

    EXPECT_EQ(g.selectedLevel, 0);
    EXPECT_TRUE(g.Levels[0]->activeSelf());
    EXPECT_FALSE(g.Levels[1]->activeSelf());
    EXPECT_EQ(g.currentLevelModel.get(), &model(0));
    // Level 0 is the one with SHOOT enabled here; the next test finds it disabled for level 2.
    EXPECT_TRUE(g.SHOOT->enabled());
    EXPECT_TRUE(active(g.Environment));
    EXPECT_EQ(sound->musicSource->playingClip(), sound->mainMenuSound.get());
    // The menu clip is playing but cannot be heard; a later level switches to the gameplay clip at
    // 0.45.
    EXPECT_EQ(sound->musicSource->volume, 0.0f);
    EXPECT_FALSE(active(g.Convey));
    EXPECT_EQ(g.Convey->transform().position(), glm::vec3(100.0f, 0.0f, 100.0f));
    for (const auto& car : g.cars) {
        EXPECT_FALSE(car->moving());
    }
    EXPECT_TRUE(active(g.loadingScreen));
}

TEST_F(GameplayControllerTest, AnotherLevelPlacesTheConvoyAtItsSpawnPointAndStartsEveryMover) {
    SelectedLevel.write(settings(), 2);
    game::keys::TotalLevelsUnlocked.write(settings(), 2);
    GameplayScript_Handler& g = build();
    fx.frame();

    EXPECT_EQ(g.selectedLevel, 2);
    EXPECT_EQ(g.unlockedLevel, 2);
    EXPECT_TRUE(g.Levels[2]->activeSelf());
    EXPECT_FALSE(g.Levels[0]->activeSelf());
    EXPECT_FALSE(g.SHOOT->enabled());
    EXPECT_EQ(sound->musicSource->playingClip(), sound->gamePlaySound.get());
    EXPECT_FLOAT_EQ(sound->musicSource->volume, 0.45f);

    const engine::Transform& spawn = model(2).spawnPoint->transform();
    EXPECT_TRUE(active(g.Convey));
    // The route is the PathContainer on the level's first child, and the controller hands that
    // same path to every car.
    EXPECT_EQ(g.path.get(), g.Levels[2]->child(0)->get<engine::PathContainer>());
    for (const auto& car : g.cars) {
        EXPECT_TRUE(car->moving());
        EXPECT_EQ(car->path.get(), g.path.get());
    }
    // The cars drive from the spawn point on, so the convoy's root stays where it was placed.
    EXPECT_EQ(g.Convey->transform().position(), spawn.position());
    // The dot product of two equal unit quaternions is 1, so one number compares the whole
    // rotation within rounding.
    EXPECT_NEAR(glm::dot(g.Convey->transform().rotation(), spawn.rotation()), 1.0f, 1e-5f);
}

TEST_F(GameplayControllerTest, StartSendsTheScreenThenTheLevelEventOnlyOnceAnalyticsIsReady) {
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "ready" : "not ready");
        // Each pass needs a fresh run, or events and settings of the one before would carry over.
        restart();
        SelectedLevel.write(settings(), 1);
        if (ready) {
            setUpAdsAndAnalytics();
        }
        // Setting up the ads and analytics may queue events too, so the ones already there are
        // counted and cut off below.
        const size_t before = queuedEvents().size();
        build();
        fx.frame();
        const std::vector<std::string> events = queuedEvents();
        const std::vector<std::string> sent(events.begin() + static_cast<long>(before),
                                            events.end());
        if (ready) {
            // The order matters as well as the names. The stored level counts from zero and the
            // event from one, so level 1 is sent as Level2Start.
            EXPECT_EQ(sent, (std::vector<std::string>{"Gameplay_Screen", "Level2Start"}));
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(GameplayControllerTest, ComingFromGameplayIsWrittenOnlyWhenItReadsZero) {
    struct Case {
        const char* name;
        std::optional<int> before;
        int after;
    };
    // The last case is the telling one: 2 has to stay 2, while writing 1 unconditionally would
    // still pass the first three. An absent key reads as zero and so becomes 1.
    for (const Case& c : {Case{"absent", std::nullopt, 1}, Case{"zero", 0, 1}, Case{"one", 1, 1},
                          Case{"other", 2, 2}}) {
        SCOPED_TRACE(c.name);
        restart();
        if (c.before) {
            ComingFromGP.write(settings(), *c.before);
        }
        build();
        fx.frame();
        EXPECT_EQ(stored(ComingFromGP), c.after);
    }
}

TEST_F(GameplayControllerTest, AStoredLevelOutsideTheModelsStartsLevelZeroAndStoresIt) {
    SelectedLevel.write(settings(), 7);
    GameplayScript_Handler& g = build();
    fx.frame();

    EXPECT_EQ(g.selectedLevel, 0);
    EXPECT_TRUE(g.Levels[0]->activeSelf());
    // The correction is written back, so the next start reads a valid level instead of 7 again.
    EXPECT_EQ(stored(SelectedLevel), 0);
    EXPECT_EQ(fx.logs().count("is not a level of Levels"), 1);
}

TEST_F(GameplayControllerTest, ALevelStartLetsTheWheelsOfAnEarlierStoppedConvoyTurnAgain) {
    // StopWheels gives a reference to a flag kept per runtime, so it outlasts a scene. It is set
    // before build() as an earlier level would have left it; without the reset the new convoy
    // would drive on wheels that stand still.
    game::Convey::StopWheels(rt()) = true;
    build();
    fx.frame();
    EXPECT_FALSE(game::Convey::StopWheels(rt()));
}

TEST_F(GameplayControllerTest,
       TheLoadingBarFillsToExactlyOneInThreeHundredThirtyFourStepsAndStops) {
    // A loading time of 100 seconds keeps the loading screen's end out of the way while the bar is
    // stepped.
    GameplayScript_Handler& g = build(SceneOptions().withLoadingTime(100.0f));
    g.Isloading = true;
    g.LoadingImage->setFillAmount(0.0f);
    fx.frame();
    // Calls the step directly, so the count is exact and does not depend on how many physics steps
    // a frame runs.
    const auto physicsSteps = [&](int n) {
        for (int i = 0; i < n; ++i) {
            g.onPhysicsStep();
        }
    };
    // The frame above ran none yet: the bar counts physics steps from here.
    const float start = g.LoadingImage->fillAmount();
    // Each step adds 0.003, so 333 steps reach 0.999 and the 334th would reach 1.002, which is
    // held to 1. Steps already in the bar are taken off, rounded to the nearest: a start of 0.003
    // leaves 332, a start of 0 leaves 333.
    physicsSteps(333 - static_cast<int>(start / 0.003f + 0.5f));
    EXPECT_LT(g.LoadingImage->fillAmount(), 1.0f);
    EXPECT_TRUE(g.Isloading);
    physicsSteps(1);
    EXPECT_EQ(g.LoadingImage->fillAmount(), 1.0f);
    EXPECT_FALSE(g.Isloading);
    // Moved back by hand to show that the cleared Isloading, and not the full bar, is what stops
    // the filling.
    g.LoadingImage->setFillAmount(0.5f);
    physicsSteps(10);
    EXPECT_EQ(g.LoadingImage->fillAmount(), 0.5f) << "a bar that is done stays as it is";
}

TEST_F(GameplayControllerTest, TheLoadingBarRunsOnThePhysicsStepsOfTheFrames) {
    GameplayScript_Handler& g = build(SceneOptions().withLoadingTime(100.0f));
    g.Isloading = true;
    // 334 steps of 0.02 seconds are 6.68 seconds; the extra tenth covers the rounding to whole
    // frames.
    fx.advance(334 * 0.02 + 0.1);
    EXPECT_EQ(g.LoadingImage->fillAmount(), 1.0f);
    EXPECT_FALSE(g.Isloading);
}

TEST_F(GameplayControllerTest, WithoutACutsceneTheObjectiveDialogOpensWhenTheLoadingScreenGoes) {
    GameplayScript_Handler& g = build();
    // A length left on a model without a cutscene is not used.
    model(0).cutSceneDuration = 10.0f;
    // The two advances, to 2.9 and 3.1 seconds, enclose the moment at which the loading screen
    // goes.
    fx.advance(2.9);
    EXPECT_TRUE(active(g.loadingScreen));
    EXPECT_FALSE(active(g.objDialoug));
    fx.advance(0.2);
    EXPECT_FALSE(active(g.loadingScreen));
    EXPECT_TRUE(active(g.objDialoug));
    EXPECT_EQ(g.objText->text, "Objective 0");
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_FALSE(active(g.skipCutScene));

    g.OK();
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(active(g.objDialoug));
    // Asked for again by hand after OK, the dialog must stay shut and the game must keep running,
    // as the later end of a cutscene relies on it.
    g.ObjectiveDialoug();
    EXPECT_FALSE(active(g.objDialoug)) << "the dialog opens once per level";
    EXPECT_EQ(timeScale(), 1.0f);

    // The buttons are hidden by hand and 11 seconds pass, longer than the leftover 10. Were that
    // length used, the skip button or the buttons would have come back by now.
    g.hideButtons();
    fx.advance(11.0);
    EXPECT_FALSE(active(g.skipCutScene));
    EXPECT_FALSE(active(g.gpButtons[0])) << "no cutscene's end shows the buttons";
}

TEST_F(GameplayControllerTest, ACutsceneHidesTheButtonsShowsSkipAtHalfAndOpensTheDialogAtItsEnd) {
    GameplayScript_Handler& g = build(SceneOptions().withCutScenes({10.0f}));
    // The loading screen goes at 3 seconds and the cutscene runs from there: skip is due at 8,
    // half of 10 seconds on, and the dialog at 13. The advances stop a tenth before and after
    // each, at 7.9, 8.1, 12.9 and 13.1.
    fx.advance(3.1);
    EXPECT_FALSE(active(g.loadingScreen));
    EXPECT_FALSE(active(g.objDialoug));
    EXPECT_FALSE(active(g.gpButtons[0]));
    fx.advance(4.8);
    EXPECT_FALSE(active(g.skipCutScene));
    fx.advance(0.2);
    EXPECT_TRUE(active(g.skipCutScene)) << "5 s after the loading screen went";
    fx.advance(4.8);
    EXPECT_FALSE(active(g.objDialoug));
    fx.advance(0.2);
    EXPECT_TRUE(active(g.objDialoug));
    EXPECT_TRUE(active(g.gpButtons[0]));
    EXPECT_TRUE(active(g.gpButtons[1]));
}

TEST_F(GameplayControllerTest, SkippingTheCutsceneOpensTheDialogOnceAtTheSkip) {
    GameplayScript_Handler& g = build(SceneOptions().withCutScenes({10.0f}));
    fx.advance(9.0);
    // At 9 seconds the skip button has been up for one. The press leaves a flag on the level's
    // model, and the handler is then called by hand instead of waiting for a frame.
    g.skipButtonPressed();
    EXPECT_TRUE(model(0).skipCutScene);
    model(0).skipCutSceneHandler();
    EXPECT_TRUE(active(g.objDialoug));
    g.OK();
    // Runs to 15 seconds, past the cutscene's own end at 13, where a timer still running would
    // open the dialog a second time.
    fx.advance(6.0);
    EXPECT_FALSE(active(g.objDialoug)) << "the cutscene's end does not reopen it";
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(GameplayControllerTest, TheObjectiveInterstitialWaitsForOkAndOnlyWhenObjectiveAdIsZero) {
    for (const int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        restart();
        objectiveAd.write(settings(), flag);
        setUpAdsAndAnalytics();
        GameplayScript_Handler& g = build();
        fx.advance(3.1);
        ASSERT_TRUE(active(g.objDialoug));
        // The dialog holds the time scale at 0, so these five seconds of frames must not count
        // toward the ad's wait.
        fx.advance(5.0);
        EXPECT_FALSE(active(g.AdWAitPanel)) << "no wait advances while the dialog holds the game";
        EXPECT_FALSE(interstitialShowing());
        g.OK();
        // With the flag at 0 the wait panel is up 0.55 seconds after OK, and by 1.05 seconds it
        // has given way to the interstitial. With the flag at 1 neither appears.
        fx.advance(0.55);
        EXPECT_EQ(active(g.AdWAitPanel), flag == 0);
        fx.advance(0.5);
        EXPECT_FALSE(active(g.AdWAitPanel));
        EXPECT_EQ(interstitialShowing(), flag == 0);
    }
}

TEST_F(GameplayControllerTest, EscapePausesInEveryPhaseAndResumeRunsTheGameUnderAnOpenDialog) {
    struct Phase {
        const char* name;
        double at;
        float cutScene;
    };
    // Each time falls inside its phase: 1 second is before the loading screen goes at 3, and 4 is
    // within a cutscene lasting from 3 to 13. The objective dialog has to come last, because the
    // checks after the loop go on with that scene and its open dialog.
    for (const Phase& p : {Phase{"loading", 1.0, 0.0f}, Phase{"cutscene", 4.0, 10.0f},
                           Phase{"objective dialog", 3.5, 0.0f}}) {
        SCOPED_TRACE(p.name);
        restart();
        GameplayScript_Handler& g = build(SceneOptions().withCutScenes({p.cutScene}));
        fx.advance(p.at);
        pressEscape();
        EXPECT_TRUE(active(g.pauseScreen));
        EXPECT_EQ(timeScale(), 0.0f);
        g.resumeGameplay();
        EXPECT_FALSE(active(g.pauseScreen));
        EXPECT_EQ(timeScale(), 1.0f);
    }
    // Resumed over the objective dialog: the game runs with the dialog still open.
    EXPECT_TRUE(active(controller->objDialoug));

    controller->OK();
    fx.advance(1.0);
    pressEscape();
    EXPECT_TRUE(active(controller->pauseScreen)) << "playing";
    controller->resumeGameplay();
    // Starts the failed outcome directly; 2.1 seconds later its dialog is up, and pausing must
    // work over it too.
    controller->startRoutine(controller->levelFail_CompleteStatus(false));
    fx.advance(2.1);
    ASSERT_TRUE(active(controller->failedScreen));
    pressEscape();
    EXPECT_TRUE(active(controller->pauseScreen)) << "over the outcome dialog";
    EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(GameplayControllerTest, TheGogglesToggleShowsThemAndMovesTheGunBackAndForth) {
    GameplayScript_Handler& g = build();
    fx.frame();
    g.Googgle_on_off();
    EXPECT_TRUE(active(g.Googles));
    EXPECT_EQ(g.gun->transform().position(), g.backward_Transform->transform().position());
    EXPECT_EQ(g.on_off, 1);
    g.Googgle_on_off();
    EXPECT_FALSE(active(g.Googles));
    EXPECT_EQ(g.gun->transform().position(), g.forward_Transform->transform().position());
    EXPECT_EQ(g.on_off, 0);

    // The toggle acts on 0 and 1. With another value it must change nothing, so the goggles stay
    // hidden and the 2 stays.
    g.on_off = 2;
    g.Googgle_on_off();
    EXPECT_FALSE(active(g.Googles));
    EXPECT_EQ(g.on_off, 2);
}

TEST_F(GameplayControllerTest, ThermalVisionFadesTheBlurDownAtItsRateAndStops) {
    GameplayScript_Handler& g = build();
    auto& effect = object("Camera", true).add<game::CameraEffect>();
    effect.setEnabled(false);
    // The effect is attached before the first frame and starts disabled, so the first toggle is
    // the one that enables it.
    g.CE = refTo(effect);
    // The fade runs from 1 down to blur in lerpDuration seconds, here from 1 to 0 in one second,
    // so the amount can be read off the time passed.
    g.blur = 0.0f;
    g.lerpDuration = 1.0f;
    fx.frame();
    g.OK();

    g.ThermalEffect();
    EXPECT_TRUE(effect.enabled());
    EXPECT_TRUE(g.isTherm);
    g.ThermalEffect();
    EXPECT_FALSE(effect.enabled());
    EXPECT_FALSE(g.isTherm);
    // No frame ran between switching on and off, so the amount stands at its full 1 and the next
    // fade starts from there.
    EXPECT_EQ(effect.m_BlurAmount, 1.0f);

    g.ThermalEffect();
    fx.advance(0.5);
    // Half a second in, half the blur is left; the tolerance is a little over one frame's share,
    // 1/60.
    EXPECT_NEAR(effect.m_BlurAmount, 0.5f, 0.02f);
    EXPECT_TRUE(g.isTherm);
    fx.advance(0.6);
    // The fade stops in the first frame that finds it at or below zero, so it may overshoot by up
    // to one frame's step, about 0.017.
    EXPECT_LE(effect.m_BlurAmount, 0.0f);
    EXPECT_GT(effect.m_BlurAmount, -0.02f);
    EXPECT_FALSE(g.isTherm);
    const float settled = effect.m_BlurAmount;
    fx.advance(0.5);
    EXPECT_EQ(effect.m_BlurAmount, settled);
    // isTherm marks the fade and has ended with it, while Therm still says that the vision is on.
    EXPECT_EQ(g.Therm, 1);
}

TEST_F(GameplayControllerTest, RestartReloadsTheSceneShowingItsProgressAndSetsTheFlags) {
    GameplayScript_Handler& g = build();
    fx.frame();
    g.restartGame();
    EXPECT_EQ(stored(game::keys::ad), 1);
    EXPECT_EQ(stored(objectiveAd), 1);
    EXPECT_TRUE(active(g.loadingScreen));
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(g.loading_Text->text, "0%");
    // A Ref can be asked whether its object is still alive. The plain reference g must not be used
    // after the frames below, since the reload destroys the controller.
    const Ref<GameplayScript_Handler> old = controller;
    fx.frames(3);
    EXPECT_FALSE(old.alive());
    EXPECT_EQ(rt().activeSceneName(), "1.Gameplay");
}

TEST_F(GameplayControllerTest, AReloadShowsItsProgressAsAWholePercentageOnTheTextAndTheBar) {
    // A scene of 400 objects loads in slices of 128, so the reload passes through steps between.
    std::string objects;
    for (int i = 0; i < 400; ++i) {
        objects += std::string(i == 0 ? "" : ",") + R"({"id": "o)" + std::to_string(i) +
                   R"(", "name": "O"})";
    }
    // The reload reads this file, whose objects have just an id and a name, so the new scene
    // brings no controller of its own.
    dir.write("scenes/1.Gameplay.json", R"({"objects": [)" + objects + "]}");
    GameplayScript_Handler& g = build();
    fx.frame();
    g.restartGame();

    const Ref<GameplayScript_Handler> old = controller;
    std::vector<std::string> shown;
    // The old controller can be read while it is alive, so that is tested before each look. The
    // limit of 20 frames ends the loop if the reload does not come.
    for (int frame = 0; frame < 20 && old.alive(); ++frame) {
        const std::string& text = old->loading_Text->text;
        const float bar = old->LoadingImage->fillAmount();
        // The conversion to int drops the fraction: a bar at 0.638 shows 63%, not 64%.
        EXPECT_EQ(text, std::to_string(static_cast<int>(bar * 100.0f)) + "%");
        // Frames that show the same text again are left out, so the list holds the steps and not
        // the frame count.
        if (shown.empty() || shown.back() != text) {
            shown.push_back(text);
        }
        fx.frame();
    }
    EXPECT_FALSE(old.alive());
    // 95% is shown in the frame at whose end the scene is swapped in, after the last look here.
    EXPECT_EQ(shown, (std::vector<std::string>{"0%", "31%", "63%"}));
    EXPECT_NE(rt().findById("o399"), nullptr);
}

TEST_F(GameplayControllerTest, TheObjectiveAndPauseDialogsSetTheBannersAndTheMediumRectangle) {
    // With the flag at 1 OK starts no interstitial of its own, so the one expected at the pause
    // can come from nowhere else.
    objectiveAd.write(settings(), 1);
    setUpAdsAndAnalytics();
    GameplayScript_Handler& g = build();
    game::AdManager& facade = *game::AdManager::Instance(rt());
    // Each step starts from the opposite of what it should leave on screen.
    const auto hideAll = [&] {
        facade.Applovin_Hide_MainMenu_Banner_Ad();
        facade.Applovin_Hide_GamePlay_Banner_Ad();
        facade.Applovin_Hide_MREC_Ad();
    };
    fx.frame();
    facade.Applovin_Hide_GamePlay_Banner_Ad();
    facade.Applovin_Show_MREC_Ad();
    fx.advance(3.1);
    ASSERT_TRUE(active(g.objDialoug));
    EXPECT_EQ(adViews(), (AdViews{.mainMenuBanner = false, .gameplayBanner = true, .mrec = false}))
        << "objective dialog";

    hideAll();
    facade.Applovin_Show_MREC_Ad();
    g.OK();
    EXPECT_EQ(adViews(), (AdViews{.gameplayBanner = true})) << "OK";

    hideAll();
    facade.Applovin_Show_MREC_Ad();
    g.pauseGameDialoug();
    EXPECT_EQ(adViews(), (AdViews{.mainMenuBanner = true})) << "pause";
    EXPECT_TRUE(interstitialShowing()) << "the pause asks the facade for an interstitial";
    // Closed before the next step, so that the full-screen ad is not still up while the views
    // after resuming are compared.
    network().closeFullScreenAd();

    hideAll();
    facade.Applovin_Show_MREC_Ad();
    g.resumeGameplay();
    EXPECT_EQ(adViews(), (AdViews{.gameplayBanner = true})) << "resume";

    hideAll();
    facade.Applovin_Show_MREC_Ad();
    g.restartGame();
    EXPECT_EQ(adViews(), (AdViews{.gameplayBanner = true})) << "restart";

    // Home should leave no view on screen, so here the opposite is to have them showing first. No
    // frame has run since the restart, so its reload has not yet replaced g.
    facade.Applovin_Show_GamePlay_Banner_Ad();
    facade.Applovin_Show_MREC_Ad();
    g.home();
    EXPECT_EQ(adViews(), AdViews{}) << "home";
}

TEST_F(GameplayControllerTest, HomeLoadsTheMainMenuAtFullSpeed) {
    GameplayScript_Handler& g = build();
    // By 3.5 seconds the objective dialog is open and holds the game. If home left the time scale
    // at 0, the main menu would open frozen.
    fx.advance(3.5);
    ASSERT_EQ(timeScale(), 0.0f);
    g.home();
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(active(g.loadingScreen));
    fx.frames(3);
    EXPECT_EQ(rt().activeSceneName(), "MainMenu");
}

TEST_F(GameplayControllerTest, TheAudioObjectComesFourSecondsAfterPlays) {
    GameplayScript_Handler& g = build();
    fx.advance(3.5);
    // OK has to come first: the four seconds are game time, which stands still while the objective
    // dialog is open.
    g.OK();
    g.plays();
    fx.advance(3.9);
    EXPECT_FALSE(active(g.AUDIO));
    fx.advance(0.2);
    EXPECT_TRUE(active(g.AUDIO));
}

} // namespace
} // namespace gameplay_test
