// The splash scene as shipped: the consent panel, the wait before the main menu, the connection
// watchdog of the persistent set and the set-up it starts, and the persistent set carried again by
// a later scene.

#include "engine/ui/button.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"
#include "game/frontend/InternetChecker.h"
#include "tests/game/monetisation/game_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using game_testing::GameRun;
using testing::IsEmpty;
using testing_support::TempDir;

namespace {

// Ids of the shipped splash scene and of the persistent set it places as "persistent".
constexpr const char* kConsentPanel = "privacyPolicy";
constexpr const char* kPopup = "persistent/popup";
constexpr const char* kRetry = "persistent/retry";
constexpr const char* kBusy = "persistent/busy";

// Drives one start of the game. The directory is borrowed and must outlive the run; a second run
// on the same directory finds what the first one stored.
struct SplashRun {
    // A start of the game on the device whose data `dir` holds.
    explicit SplashRun(const TempDir& dir, bool online = true) {
        engine::HeadlessOptions options;
        options.offline = !online;
        run = std::make_unique<GameRun>(dir.path(), options);
    }

    // Kept apart from the constructor so that a test can store consent after the run exists but
    // before the splash scene reads it.
    void start() {
        EXPECT_TRUE(run->rt().model<engine::SceneFileLoader>().loadNow("Splash"));
        run->frame();
    }
    // Stores the same value that the accept button does. Call it before start() to begin as a
    // returning player.
    void consentGiven() { run->store().setInt("PrivacyPolicy", 1); }

    engine::SceneObject& object(const char* id) {
        engine::SceneObject* o = run->rt().findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    // Looks at the whole chain of parents, so an object under a hidden panel counts as not shown.
    bool shown(const char* id) { return object(id).activeInHierarchy(); }
    void click(const char* id) { object(id).get<engine::Button>()->onClick.raise(); }
    std::string scene() { return run->rt().activeSceneName(); }
    // Counts the log line over the whole run, so a result that stays at 1 after more time shows
    // that later checks did not repeat the set-up.
    int initialisedCalls() { return run->logs().count("Initialized called"); }
    int adNetworkInitialisations() { return run->countTraced("ad", "call", "initialise"); }

    std::unique_ptr<GameRun> run;
};

} // namespace

// [SECTION] Consent

TEST(SplashConsent, AFirstStartAsksAndSetsNothingUpUntilThePlayerAccepts) {
    TempDir dir;
    SplashRun s(dir);
    s.start();
    // Well past the 4 s wait, so still being in Splash shows that the wait does not begin until
    // the player answers.
    s.run->advance(10.0);
    EXPECT_TRUE(s.shown(kConsentPanel));
    EXPECT_EQ(s.scene(), "Splash");
    EXPECT_TRUE(s.run->facade()->isInternetAvailable) << "the watchdog still records the network";
    EXPECT_FALSE(s.shown(kPopup));
    EXPECT_EQ(s.initialisedCalls(), 0);
    EXPECT_EQ(s.run->countTraced("ad"), 0) << "no ad request before consent";
    EXPECT_EQ(s.run->countTraced("analytics"), 0) << "no analytics request before consent";
    EXPECT_THAT(s.run->queued(), IsEmpty());

    s.click("accept");
    EXPECT_EQ(s.run->store().getInt("PrivacyPolicy", 0), 1);
    EXPECT_FALSE(s.shown(kConsentPanel));
    EXPECT_EQ(s.initialisedCalls(), 1) << "accepting online starts the set-up at once";
    // 3.9 s and then 0.2 s more bracket the 4 s mark, counted from the click. Had the wait run
    // from the start of the scene, the 10 s already spent would have used it up.
    s.run->advance(3.9);
    EXPECT_EQ(s.scene(), "Splash") << "the full 4 s from the moment of acceptance";
    s.run->advance(0.2);
    EXPECT_EQ(s.scene(), "MainMenu");

    // Long enough for several more watchdog checks, which come 3 s apart; none may start the
    // set-up a second time.
    s.run->advance(10.0);
    EXPECT_EQ(s.initialisedCalls(), 1);
    EXPECT_EQ(s.adNetworkInitialisations(), 1);
    EXPECT_EQ(s.run->countTraced("ad", "event", "initialised"), 1);
    EXPECT_TRUE(s.run->facade()->firebaseLoaded);
}

TEST(SplashConsent, AcceptingOfflineLeavesTheSetUpToTheFirstCheckThatFindsTheNetwork) {
    TempDir dir;
    SplashRun s(dir, false);
    s.start();
    // Both panels are up; the consent panel is the one on top, so the player can still answer.
    ASSERT_TRUE(s.shown(kPopup));
    for (const char* button : {"accept", "decline"}) {
        // Tests the centre of each button. The hit must name that button as its handler, which
        // fails if the popup lies over it.
        const engine::ScreenRect area = engine::uiAreaOf(s.object(button));
        const engine::UiHit hit = s.run->rt().model<engine::UiModel>().hitTest(
            {area.x + area.width / 2, area.y + area.height / 2});
        EXPECT_EQ(hit.handler, s.object(button).get<engine::Button>()) << button;
    }
    s.click("accept");
    EXPECT_EQ(s.initialisedCalls(), 0);
    s.run->setOnline(true);
    // The network is back, but nobody looks until the check at 3 s. 2.9 s stops short of it, and
    // 0.2 s more passes it.
    s.run->advance(2.9);
    EXPECT_EQ(s.initialisedCalls(), 0);
    s.run->advance(0.2);
    EXPECT_EQ(s.initialisedCalls(), 1);
    s.run->advance(10.0);
    EXPECT_EQ(s.initialisedCalls(), 1);
    EXPECT_EQ(s.adNetworkInitialisations(), 1);
    EXPECT_TRUE(s.run->facade()->firebaseLoaded);
}

TEST(SplashConsent, WithConsentStoredTheMainMenuFollowsFourSecondsAfterTheStart) {
    TempDir dir;
    SplashRun s(dir);
    s.consentGiven();
    s.start();
    EXPECT_FALSE(s.shown(kConsentPanel));
    auto& device = s.run->rt().model<engine::DeviceServices>();
    EXPECT_EQ(device.sleepTimeout(), engine::DeviceServices::kNeverSleep);
    EXPECT_EQ(device.targetFrameRate(), 60);
    EXPECT_EQ(s.initialisedCalls(), 1) << "the network is there at the first check";

    // start() has already run one frame of the wait, so 3.85 s stays just under 4 s and the next
    // 0.2 s crosses it.
    s.run->advance(3.85);
    EXPECT_EQ(s.scene(), "Splash");
    s.run->advance(0.2);
    EXPECT_EQ(s.scene(), "MainMenu");
    s.run->advance(16.0);
    EXPECT_EQ(s.initialisedCalls(), 1) << "later checks do nothing visible";
    EXPECT_EQ(s.adNetworkInitialisations(), 1);
    EXPECT_TRUE(s.run->facade()->firebaseLoaded);
    EXPECT_FALSE(s.shown(kPopup));
}

TEST(SplashConsent, DecliningQuitsStoringNothingSoTheNextStartAsksAgain) {
    // The directory outlives both runs, while the inner block ends the first one before the second
    // starts on the same data.
    TempDir dir;
    {
        SplashRun s(dir);
        s.start();
        s.click("decline");
        EXPECT_TRUE(s.run->rt().quitRequested());
        // Asks whether the key exists at all, since reading it with a default could not tell a
        // missing entry from a stored 0.
        EXPECT_FALSE(s.run->store().typeOf("PrivacyPolicy"));
        EXPECT_EQ(s.initialisedCalls(), 0);
    }
    SplashRun next(dir);
    next.start();
    EXPECT_TRUE(next.shown(kConsentPanel));
}

// [SECTION] Connection watchdog

TEST(InternetChecker, WithoutNetworkThePopupOffersARetryThatChecksAgainTwoSecondsLater) {
    TempDir dir;
    SplashRun s(dir, false);
    s.consentGiven();
    s.start();
    EXPECT_TRUE(s.shown(kPopup));
    EXPECT_TRUE(s.shown(kRetry));
    EXPECT_FALSE(s.shown(kBusy));
    EXPECT_FALSE(s.run->facade()->isInternetAvailable);
    EXPECT_EQ(s.initialisedCalls(), 0);

    s.click(kRetry);
    EXPECT_FALSE(s.shown(kRetry));
    EXPECT_TRUE(s.shown(kBusy));
    // The network returns right after the click, yet the popup must stay until the retry's own
    // check at 2 s, bracketed by 1.9 s and 2.1 s. The regular check at 3 s comes later, so it
    // cannot be what closes the popup.
    s.run->setOnline(true);
    s.run->advance(1.9);
    EXPECT_TRUE(s.shown(kPopup));
    EXPECT_FALSE(s.run->facade()->isInternetAvailable);
    s.run->advance(0.2);
    EXPECT_FALSE(s.shown(kPopup));
    EXPECT_TRUE(s.run->facade()->isInternetAvailable);
    EXPECT_EQ(s.initialisedCalls(), 1);
}

TEST(InternetChecker, ALostNetworkFirstClearsTheFlagAndShowsThePopupOnTheNextCheck) {
    TempDir dir;
    SplashRun s(dir);
    s.consentGiven();
    s.start();
    // The advances add up to 4.5, 6.1, 9.1 and 12.1 s. Checks fall on multiples of 3 s, so exactly
    // one runs between one group of expectations and the next.
    s.run->advance(4.5);
    ASSERT_TRUE(s.run->facade()->firebaseLoaded);

    s.run->setOnline(false);
    s.run->advance(1.6); // the check at 6 s
    EXPECT_FALSE(s.run->facade()->isInternetAvailable);
    // A single failed check after a good one changes only the flag; the popup needs a second
    // failure in a row. At a start without network it is up from the first check.
    EXPECT_FALSE(s.shown(kPopup));
    s.run->advance(3.0); // 9 s
    EXPECT_TRUE(s.shown(kPopup));
    EXPECT_TRUE(s.shown(kRetry));

    s.run->setOnline(true);
    s.run->advance(3.0); // 12 s
    EXPECT_FALSE(s.shown(kPopup));
    EXPECT_TRUE(s.run->facade()->isInternetAvailable);
    EXPECT_EQ(s.initialisedCalls(), 1) << "analytics is ready: a return sets nothing up again";
}

// [SECTION] The persistent set carried again

TEST(PersistentSet, ALaterSceneCarryingItLeavesTheFirstFacadeInPlaceAndReady) {
    TempDir dir;
    SplashRun s(dir);
    s.consentGiven();
    s.start();
    s.run->advance(5.0);
    ASSERT_EQ(s.scene(), "MainMenu");
    game::AdManager* first = s.run->facade();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->firebaseLoaded);

    // Loading the splash scene again places a second persistent set beside the one that survived.
    // The copy must remove itself, leaving the same facade pointer and one object of each kind.
    s.run->rt().loadScene("Splash");
    s.run->frames(2);
    EXPECT_EQ(s.scene(), "Splash");
    EXPECT_EQ(s.run->facade(), first);
    EXPECT_TRUE(first->firebaseLoaded);
    EXPECT_EQ(s.run->rt().findAll<game::AdManager>().size(), 1U);
    EXPECT_EQ(s.run->rt().findAll<game::InternetChecker>().size(), 1U);

    // The copy's analytics object took nothing of the first one's with it.
    game::Analytics& analytics = *first->VantorAnalytics;
    EXPECT_TRUE(analytics.isFirebaseInitialized);
    analytics.Gameplay_Screen_Event();
    EXPECT_THAT(s.run->queued(), testing::Contains("Gameplay_Screen"));
    // The count tells how many listeners are left: none would mean the copy took the first one's
    // subscription away, two that the copy's own stayed behind.
    s.run->push().receive(engine::PushMessage{});
    s.run->frame();
    EXPECT_EQ(s.run->logs().count("Received a new message"), 1);

    // Gives the surviving watchdog several more checks and the splash scene time for its wait, to
    // show that carrying the set again does not repeat the set-up.
    s.run->advance(10.0);
    EXPECT_EQ(s.initialisedCalls(), 1);
    EXPECT_EQ(s.adNetworkInitialisations(), 1);
}
