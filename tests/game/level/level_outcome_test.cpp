// The level's outcome on the gameplay controller: the 2 s wait, the complete and failed dialogs,
// unlocking, the reward and its count-up, the exits, and the outcome line of the trace.

#include "tests/game/level/gameplay_scene.h"

#include <nlohmann/json.hpp>

namespace gameplay_test {
namespace {

using game::keys::objectiveAd;
using game::keys::SelectedLevel;
using game::keys::TotalCoinsEarned;
using game::keys::TotalLevelsUnlocked;

// Runs a level that is already past its objective dialog. play() stores the progress, builds the
// scene and closes the dialog; a test then asks for an outcome, either through the request with
// its 2 s wait or by calling the complete or failed dialog directly, and compares the stored keys
// and the screens. countUp() samples the coin text while the dialog is open.
class LevelOutcomeTest : public GameplaySceneTest {
protected:
    // Starts `level` of `levels` with the given progress, past the objective dialog.
    GameplayScript_Handler& play(int level, int unlocked, int balance, SceneOptions options = {}) {
        // The progress has to be in the settings before build(), because the controller of the new
        // scene starts from what is stored.
        SelectedLevel.write(settings(), level);
        TotalLevelsUnlocked.write(settings(), unlocked);
        TotalCoinsEarned.write(settings(), balance);
        // Replaces the loading time in the caller's options. With 0.5 s, the 0.6 s advanced below
        // gets past the loading screen, so OK() closes a dialog that is already open and sets the
        // time scale back to 1. At scale 0 the outcome's 2 s wait would stand still.
        options.loadingScreenDisplayTime = 0.5f;
        GameplayScript_Handler& g = build(options);
        fx.advance(0.6);
        g.OK();
        return g;
    }
    // The texts the coin count shows, each change once, until it stops changing.
    std::vector<std::string> countUp(GameplayScript_Handler& g) {
        std::vector<std::string> shown;
        // Ends after five frames in a row without a change. The first frame counts as a change
        // because the list is empty, so a text that stays the same gives one entry after six
        // frames.
        for (int quiet = 0; quiet < 5;) {
            fx.frame();
            // The complete dialog keeps the game paused, so a count that moves here cannot be
            // running on game time.
            EXPECT_EQ(timeScale(), 0.0f);
            // A reference to the live text; push_back copies it, so later frames do not alter the
            // entries already collected.
            const std::string& text = g.totalCoinsEarned->text;
            if (shown.empty() || shown.back() != text) {
                shown.push_back(text);
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        return shown;
    }
};

// Unlocking depends on the level played being the highest open one, while the reward does not: a
// replayed level and the last level are paid as well.
TEST_F(LevelOutcomeTest, CompletingOpensTheNextLevelOnlyFromTheHighestOpenOneAndAlwaysPays) {
    struct Case {
        int level;
        int unlocked;
        int unlockedAfter;
    };
    // Level 3 with 3 open opens 4. Level 2 with 3 open is a replay and leaves 3. Level 9 is the
    // last of ten, counted from 0, so there is nothing further to open. Level 0 with 0 open opens
    // 1.
    for (const Case& c : {Case{3, 3, 4}, Case{2, 3, 3}, Case{9, 9, 9}, Case{0, 0, 1}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", unlocked " +
                     std::to_string(c.unlocked));
        restart();
        GameplayScript_Handler& g = play(c.level, c.unlocked, 1000, SceneOptions().withLevels(10));
        g.levelCompleteDialoug();

        EXPECT_TRUE(active(g.completeScreen));
        EXPECT_EQ(timeScale(), 0.0f);
        EXPECT_EQ(stored(objectiveAd), 1);
        EXPECT_EQ(stored(TotalLevelsUnlocked), c.unlockedAfter);
        // Completing does not move the selection; that happens in next().
        EXPECT_EQ(stored(SelectedLevel), c.level);
        // The level number is the index into the rewards, so the expected payment follows the
        // scene's defaults instead of repeating them here.
        const int paid = SceneOptions{}.rewards[static_cast<size_t>(c.level)];
        EXPECT_EQ(stored(TotalCoinsEarned), 1000 + paid);
        EXPECT_EQ(g.totalCoins, 1000 + paid);
        EXPECT_EQ(sound->levelFail_CompleteSource->playingClip(), sound->levelComplete.get());
        // The music is muted, not stopped: its clip goes on playing at volume 0.
        EXPECT_EQ(sound->musicSource->playingClip(), sound->gamePlaySound.get());
        EXPECT_EQ(sound->musicSource->volume, 0.0f);
    }
}

// The first request starts the wait at 0 s. The two made at 1.0 s are refused with a log line
// each. At 1.9 s no screen is open yet, and at 2.1 s the complete screen is.
TEST_F(LevelOutcomeTest, TheOutcomeComesTwoSecondsAfterTheRequestAndOnlyTheFirstCounts) {
    GameplayScript_Handler& g = play(1, 1, 0);
    g.startRoutine(g.levelFail_CompleteStatus(true));
    // The buttons go as soon as the request is made, not when the dialog opens.
    EXPECT_FALSE(active(g.gpButtons[0]));
    fx.advance(1.0);
    // Asks both ways, by starting the routine and through the event, since both have to meet the
    // same refusal. One asks for the opposite result and one for the same result.
    g.startRoutine(g.levelFail_CompleteStatus(false));
    g.levelFail_CompleteStatusEvent(true);
    fx.advance(0.9);
    EXPECT_FALSE(active(g.completeScreen));
    fx.advance(0.2);
    EXPECT_TRUE(active(g.completeScreen));
    fx.advance(3.0);
    EXPECT_FALSE(active(g.failedScreen));
    // Level 1 pays 110 on a balance of 0; a second payment would make it 220.
    EXPECT_EQ(stored(TotalCoinsEarned), 110) << "the reward is paid once";
    EXPECT_EQ(stored(TotalLevelsUnlocked), 2);
    EXPECT_EQ(fx.logs().count("the level has already ended"), 2);
    EXPECT_EQ(GameplayScript_Handler::outcomes(rt()).count, 1);
}

// The wait runs on game time: 1.0 s before the pause, nothing during the 5 s of pause, then 0.9 s
// makes 1.9 s and the last 0.2 s makes 2.1 s.
TEST_F(LevelOutcomeTest, TheTwoSecondWaitStandsStillWhileTheGameIsPaused) {
    GameplayScript_Handler& g = play(1, 1, 0);
    g.levelFail_CompleteStatusEvent(false);
    fx.advance(1.0);
    g.pauseGameDialoug();
    fx.advance(5.0);
    EXPECT_FALSE(active(g.failedScreen));
    g.resumeGameplay();
    fx.advance(0.9);
    EXPECT_FALSE(active(g.failedScreen));
    fx.advance(0.2);
    EXPECT_TRUE(active(g.failedScreen));
}

TEST_F(LevelOutcomeTest, TheCoinsCountUpInStepsOfTwentyFiveOnRealTimeWhileThePauseHolds) {
    struct Case {
        int level;
        std::vector<std::string> shown;
    };
    // One step a frame (a frame is longer than the 0.01 s wait); the last step and the final
    // value are set in the same resume, so the final value replaces it before it is drawn.
    std::vector<std::string> to500;
    // Stops at 450: the step to 475 is the last one below 500 and is replaced by 500 before a
    // frame shows it. In the same way level 1 goes from 75 to 110 without showing 100.
    for (int i = 0; i < 475; i += 25) {
        to500.push_back(std::to_string(i));
    }
    to500.push_back("500");
    for (const Case& c : {Case{1, {"0", "25", "50", "75", "110"}}, Case{2, to500}}) {
        SCOPED_TRACE(c.level);
        restart();
        // With a balance of 0 the new balance equals the reward, 110 for level 1 and 500 for level
        // 2.
        GameplayScript_Handler& g = play(c.level, 0, 0);
        g.levelCompleteDialoug();
        EXPECT_EQ(countUp(g), c.shown);
    }
}

TEST_F(LevelOutcomeTest, AHugeBalanceIsHeldAtTheLargestStorableOne) {
    // The reward of 110 would make 2147483710, which is 63 more than an int can hold. The sum has
    // to stop at the limit, as a wrapped one would be stored as a negative balance.
    GameplayScript_Handler& g = play(1, 0, 2147483600);
    g.levelCompleteDialoug();
    EXPECT_EQ(stored(TotalCoinsEarned), 2147483647);
    EXPECT_EQ(g.totalCoins, 2147483647);
}

TEST_F(LevelOutcomeTest, WithoutAWalletTheCompleteDialogPaysNothingButDoesTheRest) {
    GameplayScript_Handler& g = play(1, 1, 40, SceneOptions().withoutWallet());
    g.levelCompleteDialoug();
    // Gives a count-up some frames in which it would show, had one been started.
    fx.frames(5);
    EXPECT_TRUE(active(g.completeScreen));
    EXPECT_EQ(stored(TotalLevelsUnlocked), 2);
    EXPECT_EQ(stored(TotalCoinsEarned), 40);
    EXPECT_EQ(g.totalCoinsEarned->text, "");
}

TEST_F(LevelOutcomeTest, TheFailedDialogChangesNoProgressButSetsTheObjectiveAdFlag) {
    // Level 2 is the highest open level here, so completing it would have changed both the
    // unlocked count and the balance; the unchanged values show that failing takes another path.
    GameplayScript_Handler& g = play(2, 2, 300);
    g.levelFailedDialoug();
    EXPECT_TRUE(active(g.failedScreen));
    EXPECT_FALSE(active(g.completeScreen));
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(stored(objectiveAd), 1);
    EXPECT_EQ(stored(TotalLevelsUnlocked), 2);
    EXPECT_EQ(stored(SelectedLevel), 2);
    EXPECT_EQ(stored(TotalCoinsEarned), 300);
    EXPECT_EQ(sound->levelFail_CompleteSource->playingClip(), sound->levelFailed.get());
    EXPECT_EQ(sound->musicSource->volume, 0.0f);
}

TEST_F(LevelOutcomeTest, BothDialogsAskForTheirAdsAndReportTheirEventAndNextPutsThePlayAdsBack) {
    struct Case {
        bool complete;
        const char* event;
    };
    // The end event carries the level number plus one, so level 1 reports "Level2End". The failed
    // event has no number.
    for (const Case& c : {Case{true, "Level2End"}, Case{false, "GameFailed_Screen"}}) {
        SCOPED_TRACE(c.event);
        restart();
        setUpAdsAndAnalytics();
        GameplayScript_Handler& g = play(1, 1, 0);
        // Hidden first, so that a visible medium rectangle afterwards can only come from the
        // dialog.
        game::AdManager::Instance(rt())->Applovin_Hide_MREC_Ad();
        // Building and starting the scene may queue events too; only those after this point are
        // compared, and there must be exactly one.
        const size_t before = queuedEvents().size();
        if (c.complete) {
            g.levelCompleteDialoug();
        } else {
            g.levelFailedDialoug();
        }
        EXPECT_TRUE(adViews().mainMenuBanner);
        EXPECT_TRUE(adViews().mrec);
        EXPECT_TRUE(interstitialShowing()) << "the dialog asks the facade for an interstitial";
        const std::vector<std::string> events = queuedEvents();
        EXPECT_EQ(
            std::vector<std::string>(events.begin() + static_cast<long>(before), events.end()),
            std::vector<std::string>{c.event});

        network().closeFullScreenAd();
        g.next();
        EXPECT_FALSE(adViews().mrec);
        EXPECT_TRUE(adViews().gameplayBanner);
    }
}

TEST_F(LevelOutcomeTest, NextGoesToTheFollowingLevelAndAfterTheLastOneToTheMainMenu) {
    struct Case {
        int level;
        int selectedAfter;
        const char* scene;
    };
    // Level 4 of ten moves the selection to 5 and loads the gameplay scene again. Level 9 is the
    // last, so the selection stays and the main menu is loaded.
    for (const Case& c : {Case{4, 5, "1.Gameplay"}, Case{9, 9, "MainMenu"}}) {
        SCOPED_TRACE(c.level);
        restart();
        GameplayScript_Handler& g = play(c.level, c.level, 0, SceneOptions().withLevels(10));
        g.levelCompleteDialoug();
        // Keeps a handle to the controller of this scene, to see later that the scene change
        // destroyed it.
        const Ref<GameplayScript_Handler> old = controller;
        g.next();
        EXPECT_EQ(stored(game::keys::ad), 1);
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_EQ(stored(SelectedLevel), c.selectedAfter);
        // The stored values and the time scale are checked before these frames, so next() has to
        // set them itself; only the scene change may take frames.
        fx.frames(3);
        EXPECT_FALSE(old.alive());
        EXPECT_EQ(rt().activeSceneName(), c.scene);
    }
}

TEST_F(LevelOutcomeTest, EachOutcomeWritesOneTraceLineWithTheStoredBalance) {
    std::vector<nlohmann::json> lines;
    // The sink receives every kind of trace line, so the other kinds are filtered out before
    // counting.
    rt().trace().openSink([&](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        if (j["kind"] == "outcome") {
            lines.push_back(j);
        }
    });
    GameplayScript_Handler& g = play(1, 1, 25);
    g.levelFail_CompleteStatusEvent(true);
    fx.advance(2.1);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0]["result"], "complete");
    EXPECT_EQ(lines[0]["level"], 1);
    // 25 + 110: the line is written after the reward is stored, not before.
    EXPECT_EQ(lines[0]["coins"], 135);

    restart();
    lines.clear();
    // The sink is opened again for the new run. Clearing the list after restart() also drops
    // anything the first run wrote while it ended.
    rt().trace().openSink([&](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        if (j["kind"] == "outcome") {
            lines.push_back(j);
        }
    });
    // Calls the dialog without the 2 s request, so the line has to come from the dialog itself.
    // Failing pays nothing, and the balance stays at 60.
    play(2, 2, 60).levelFailedDialoug();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0]["result"], "failed");
    EXPECT_EQ(lines[0]["level"], 2);
    EXPECT_EQ(lines[0]["coins"], 60);
}

} // namespace
} // namespace gameplay_test
