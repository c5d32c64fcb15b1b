// The template splash and its consent panel, on the shipped "ToolKit_Splash" scene: the fill that
// counts online game time only, the request at 98 %, the hold while the panel is up, accept and
// decline, and a splash with no facade or no time to wait.

#include "engine/data/scene_file_loader.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/toolkit/ToolKit_Privacy_Policy.h"
#include "game/toolkit/ToolKit_Splash.h"
#include "tests/game/monetisation/game_run.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using game_testing::GameRun;
using testing_support::TempDir;

namespace {

// Runs the "ToolKit_Splash" scene headless and checks when it gives way to "ToolKit_MainMenu".
// TemplateSplash builds a GameRun over a temporary directory, loads the scene and reaches its
// components by object id; the tests advance frames, then read the fill, the active scene, the
// store and the logs. What is stored carries over to another run on the same directory, which is
// how a next start is tested. The order matters: a test that wants no panel calls answered()
// before the first frame, and waitTime is changed between load() and that frame.
constexpr const char* kPanel = "privacyPanel";

struct TemplateSplash {
    explicit TemplateSplash(const TempDir& dir, bool online = true) {
        engine::HeadlessOptions options;
        options.offline = !online;
        run = std::make_unique<GameRun>(dir.path(), options);
    }

    // Loads the scene; its components start with the next frame.
    void load() {
        // A failed ASSERT leaves only this helper, not the test that called it, so start() still
        // runs its frame and the checks after it fail too.
        ASSERT_TRUE(run->rt().model<engine::SceneFileLoader>().loadNow("ToolKit_Splash"));
    }
    void start() {
        load();
        run->frame();
    }
    void answered() { run->store().setInt("Privacy Policy Accepted", 1); }

    engine::SceneObject& object(const char* id) {
        engine::SceneObject* o = run->rt().findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    game::ToolKit_Splash& splash() { return *object("splash").get<game::ToolKit_Splash>(); }
    float fill() { return object("loadingFill").get<engine::UiImage>()->fillAmount(); }
    bool shown(const char* id) { return object(id).activeInHierarchy(); }
    void click(const char* id) { object(id).get<engine::Button>()->onClick.raise(); }
    std::string scene() { return run->rt().activeSceneName(); }
    // Requests that leave the game: ad-network calls and analytics events actually logged.
    int outgoing() {
        return run->countTraced("ad") + run->countTraced("analytics", "call", "check_dependencies");
    }

    std::unique_ptr<GameRun> run;
};

} // namespace

// [SECTION] Consent

TEST(ToolKitSplash, AFirstStartHoldsTheFillUntilTheConsentIsAcceptedAndSendsNothingMeanwhile) {
    TempDir dir;
    TemplateSplash s(dir);
    s.start();
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(s.run->store().getInt("levelselection", -1), 0);
    // Four times the 5 s wait: without the hold the fill would be long complete.
    s.run->advance(20.0);
    EXPECT_TRUE(s.shown(kPanel));
    EXPECT_EQ(s.fill(), 0.0F);
    EXPECT_EQ(s.scene(), "ToolKit_Splash");
    EXPECT_EQ(s.outgoing(), 0);

    s.click("privacyAccept");
    EXPECT_FALSE(s.shown(kPanel));
    EXPECT_EQ(s.run->store().getInt("Privacy Policy Accepted", 0), 1);
    EXPECT_EQ(s.run->store().getInt("PrivacyPolicy", 0), 1)
        << "the template's consent is the game's";
    EXPECT_EQ(s.run->logs().count("Initialized called"), 1) << "accepted online: set up at once";
    // The request is due at 98 % of 5 s, which is 4.9 s, so it falls between the check at 4.8 s
    // and the one at 5.0 s.
    s.run->advance(4.8);
    EXPECT_EQ(s.scene(), "ToolKit_Splash");
    s.run->advance(0.2);
    EXPECT_EQ(s.scene(), "ToolKit_MainMenu");
    EXPECT_GT(s.outgoing(), 0);
}

TEST(ToolKitSplash, AnAcceptedPanelStaysHiddenAtTheNextStartAndADeclineQuitsStoringNothing) {
    TempDir dir;
    {
        // The scope ends this run before the next one opens the same directory, so only what was
        // stored can reach it.
        TemplateSplash s(dir);
        s.start();
        s.click("privacyDecline");
        EXPECT_TRUE(s.run->rt().quitRequested());
        // typeOf() has no value for a missing key, so this also rules out a stored 0.
        EXPECT_FALSE(s.run->store().typeOf("Privacy Policy Accepted").has_value());
        EXPECT_FALSE(s.run->store().typeOf("PrivacyPolicy").has_value());
    }
    {
        TemplateSplash s(dir);
        s.start();
        EXPECT_TRUE(s.shown(kPanel)) << "declined: asked again";
        s.click("privacyAccept");
    }
    TemplateSplash s(dir);
    s.start();
    EXPECT_FALSE(s.shown(kPanel));
    s.run->advance(6.0);
    EXPECT_EQ(s.scene(), "ToolKit_MainMenu");
}

// [SECTION] Progress

TEST(ToolKitSplash, RequestsTheNextSceneOnTheFirstFrameWith4Point9SecondsOfOnlineTime) {
    TempDir dir;
    TemplateSplash s(dir);
    s.answered();
    s.start();
    ASSERT_TRUE(s.run->facade()->isInternetAvailable);
    ASSERT_EQ(s.splash().waitTime, 5.0F);
    // The load completes at the end of the frame that requests it.
    float before = 0.0F;
    // The scene is tested first because timer and fill are read from objects of the splash scene,
    // which are gone once the menu is loaded.
    while (s.scene() == "ToolKit_Splash" && before < 6.0F) {
        before = s.splash().timer;
        EXPECT_FLOAT_EQ(s.fill(), before / 5.0F);
        s.run->frame();
    }
    EXPECT_EQ(s.scene(), "ToolKit_MainMenu");
    EXPECT_LT(before, 4.9F) << "not requested a frame early";
    // `before` is the timer ahead of the last frame. At 60 frames a second 4.9 s is 294 frames, so
    // it should be about 293 / 60 = 4.883, and one more frame makes 4.9; the 1e-4 absorbs the
    // rounding of the summed steps.
    EXPECT_GE(before + 1.0F / 60.0F, 4.9F - 1e-4F) << "requested on the frame that reached 4.9 s";
    EXPECT_EQ(s.run->countTraced("scene", "name", "ToolKit_MainMenu"), 1) << "requested once";
}

TEST(ToolKitSplash, OfflineTimeAndPausedTimeDoNotCountAndTheFillResumesWhereItStopped) {
    TempDir dir;
    TemplateSplash s(dir, false);
    s.answered();
    s.start();
    s.run->advance(10.0);
    EXPECT_EQ(s.fill(), 0.0F);
    EXPECT_EQ(s.scene(), "ToolKit_Splash");

    s.run->setOnline(true);
    s.run->advance(4.0); // the watchdog finds the network within 3 s
    const float online = s.fill();
    // Between 1 and 4 of the 4 s can count, so the fill is above 0 and at most 4 / 5 = 0.8, short
    // of the request.
    EXPECT_GT(online, 0.0F);
    EXPECT_LT(online, 0.98F);

    s.run->rt().clock().setTimeScale(0.0F);
    s.run->advance(5.0);
    EXPECT_EQ(s.fill(), online) << "paused";
    s.run->rt().clock().setTimeScale(1.0F);

    s.run->setOnline(false);
    // Time may go on counting until the watchdog notices the loss, so the reference value is taken
    // after this wait and may lie above `online`.
    s.run->advance(3.5);
    const float lost = s.fill();
    s.run->advance(6.0);
    EXPECT_EQ(s.fill(), lost) << "offline";
    EXPECT_GE(lost, online);

    s.run->setOnline(true);
    s.run->advance(1.5); // the watchdog's next check is within a second
    EXPECT_GT(s.fill(), lost) << "resumes";
    s.run->advance(5.0);
    EXPECT_EQ(s.scene(), "ToolKit_MainMenu");
}

TEST(ToolKitSplash, AWaitTimeOfZeroOrLessFillsAtTheFirstOnlineFrameEvenWhenPaused) {
    for (const float wait : {0.0F, -2.0F}) {
        TempDir dir;
        TemplateSplash s(dir);
        s.answered();
        s.load();
        s.splash().waitTime = wait;
        // With time stopped the timer stays at 0, and 0 / -2 would not reach 98 %, so the fill can
        // only complete through a rule of its own for such waits.
        s.run->rt().clock().setTimeScale(0.0F);
        s.run->frame();
        EXPECT_EQ(s.scene(), "ToolKit_MainMenu")
            << wait << ": loaded at the end of the first frame";
    }
}

TEST(ToolKitSplash, WithoutAFacadeWaitsAndSaysSoOnce) {
    TempDir dir;
    GameRun run(dir.path());
    auto& image = run.rt().createObject("Bar").add<engine::UiImage>();
    image.setFillAmount(0.0F);
    auto& splash = run.rt().createObject("Splash").add<game::ToolKit_Splash>();
    splash.Loadingimage = engine::refTo(image);
    splash.waitTime = 1.0F;
    splash.splash_SceneName = "ToolKit_MainMenu";
    // Three times the wait, over many frames: the single log line below shows that the message
    // isn't repeated every frame.
    run.advance(3.0);
    EXPECT_EQ(image.fillAmount(), 0.0F);
    EXPECT_FALSE(splash.Isloading);
    EXPECT_EQ(run.logs().count("no ad facade"), 1);
}

TEST(ToolKitSplash, ReachedFromTheGamesSplashTheFirstSceneSetStaysInForce) {
    TempDir dir;
    TemplateSplash s(dir);
    // Only the game's own key is set. The template's key, "Privacy Policy Accepted", stays
    // unwritten, which is why its panel still comes up at the end.
    s.run->store().setInt("PrivacyPolicy", 1);
    ASSERT_TRUE(s.run->rt().model<engine::SceneFileLoader>().loadNow("Splash"));
    s.run->advance(1.0);
    game::AdManager* first = s.run->facade();
    ASSERT_NE(first, nullptr);
    s.start();
    EXPECT_EQ(s.run->facade(), first);
    EXPECT_EQ(s.run->logs().count("an ad facade is already published"), 1);
    EXPECT_TRUE(s.shown(kPanel)) << "the template asks under its own key";
}

TEST(ToolKitSplash, LoadSceneWaitsItsSecondsOfGameTimeAndANameOfNoSceneIsTriedOnce) {
    TempDir dir;
    {
        TemplateSplash s(dir);
        s.start();
        s.splash().splash_Wait_Timer = 2.0F;
        // The consent is unanswered, so the panel holds the fill and only this routine can change
        // the scene.
        s.splash().startRoutine(s.splash().LoadScene());
        s.run->rt().clock().setTimeScale(0.0F);
        s.run->advance(5.0);
        EXPECT_EQ(s.scene(), "ToolKit_Splash") << "paused";
        s.run->rt().clock().setTimeScale(1.0F);
        s.run->advance(2.1);
        EXPECT_EQ(s.scene(), "ToolKit_MainMenu");
        EXPECT_EQ(game::ToolKit_Privacy_Policy::panelsShown(s.run->rt()), 0)
            << "the panel unloaded while shown holds no later splash";
    }
    TemplateSplash s(dir);
    s.answered();
    s.load();
    s.splash().splash_SceneName = "Nowhere";
    s.splash().waitTime = 0.0F;
    s.run->advance(2.0);
    EXPECT_EQ(s.scene(), "ToolKit_Splash");
    // Isloading stays set after the failed request, and the one log line over 2 s of frames shows
    // that no second try follows.
    EXPECT_TRUE(s.splash().Isloading);
    EXPECT_EQ(s.run->logs().count("Nowhere"), 1);
}
