// The ad call points a screen carries: the interstitial wait routine's timing and its id cases,
// and what a missing facade does to guarded and unguarded requests.

#include "game/monetisation/ToolKit_Ads_Calling.h"
#include "tests/game/monetisation/ad_fixture.h"

#include <gtest/gtest.h>

using ad_test::AdFixture;
using ad_test::Json;
using engine::AdFormat;

namespace {

// The panel appears at 0.5 s of game time: hidden at 0.45 s, shown at 0.55 s. The request follows
// within the next half second, so at 1.05 s the ad is up and the panel is gone.
TEST(AdWaitRoutine, ShowsThePanelAfterHalfASecondOfGameTimeAndStandsStillWhilePaused) {
    AdFixture a;
    a.loadAll();
    a.setUpAds();
    engine::SceneObject& panel = a.object("panel");
    const std::string interstitial = a.ids().Applovin_Intertial_adUnitId;

    // The scale is set to 0 before the routine starts, so none of the 5 s that follow count
    // towards its wait.
    a.rt().clock().setTimeScale(0.0F);
    a.screen().Applovin_Show_Intertial_Ad(1);
    a.f.advance(5.0);
    EXPECT_FALSE(panel.activeSelf()) << "no game time has passed";

    a.rt().clock().setTimeScale(1.0F);
    a.f.advance(0.45);
    EXPECT_FALSE(panel.activeSelf());
    a.f.advance(0.1);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(a.showing(), "");

    a.f.advance(0.5);
    // Nothing has closed the ad, so finding the panel hidden while it still shows proves that the
    // panel does not wait for it.
    EXPECT_EQ(a.showing(), interstitial);
    EXPECT_FALSE(panel.activeSelf()) << "hidden right after the request, not when the ad closes";
}

TEST(AdWaitRoutine, EachIdMakesItsOwnRequests) {
    struct Case {
        const char* screen;
        int id;
        bool interstitial;
        bool mrec;
        bool mainMenuBanner;
    };
    // The medium rectangle is up beforehand, so the id-0 follow-up of hiding it shows.
    const Case cases[] = {
        {"screen", 1, true, true, false},  {"screen", 0, true, false, false},
        {"screen", 2, false, true, false}, {"screen", -1, false, true, false},
        {"menu", 0, true, true, true},     {"menu", 1, true, true, false},
    };
    // On "screen", id 1 asks only for the interstitial, id 0 also hides the medium rectangle, and
    // 2 or -1 ask for no interstitial. On "menu", id 0 adds the main menu banner and keeps the
    // rectangle. The panel comes and goes in every case, whatever the id.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " id " + std::to_string(c.id));
        // A new fixture for each case, so an ad left open by one does not show up in the next.
        AdFixture a;
        a.loadAll();
        a.setUpAds();
        a.facade().Applovin_Show_MREC_Ad();
        // Fetched through the common base, so both screens take the same call and differ only in
        // what they do with the id.
        auto& points = a.get<game::AdCallPoints>(c.screen);
        const std::string panelId = std::string(c.screen) == "screen" ? "panel" : "loading";

        points.Applovin_Show_Intertial_Ad(c.id);
        a.f.advance(0.55);
        EXPECT_TRUE(a.object(panelId).activeSelf()) << "every id shows the panel";
        a.f.advance(0.5);
        EXPECT_FALSE(a.object(panelId).activeSelf());
        EXPECT_EQ(a.showing() != "", c.interstitial);
        EXPECT_EQ(a.mrecVisible(), c.mrec);
        EXPECT_EQ(a.mainMenuBannerVisible(), c.mainMenuBanner);
    }
}

TEST(AdWaitRoutine, WithNoInterstitialLoadedStillMakesTheFollowUpAndHidesThePanel) {
    engine::HeadlessOptions noFill = ad_test::reliableAds();
    // No ad request is filled at this rate, so the interstitial never becomes ready; the assertion
    // below makes sure of that before the routine is tried.
    noFill.ads.fillRate = 0.0;
    AdFixture a(noFill);
    a.loadAll();
    a.setUpAds();
    ASSERT_FALSE(a.ready(AdFormat::Interstitial, a.ids().Applovin_Intertial_adUnitId));

    a.facade().Applovin_Show_MREC_Ad();
    // Starts the routine directly, where the other tests go through Applovin_Show_Intertial_Ad or
    // a bound operation.
    a.screen().startRoutine(a.screen().Applovin_Show_Intertial_Wait(0));
    a.f.advance(1.05);
    EXPECT_EQ(a.showing(), "");
    EXPECT_FALSE(a.mrecVisible());
    EXPECT_FALSE(a.object("panel").activeSelf());
}

TEST(AdWaitRoutine, EndsWithItsScreenAndLeavesThePanelAsItWas) {
    AdFixture a;
    a.loadAll();
    a.setUpAds();
    a.screen().Applovin_Show_Intertial_Ad(1);
    a.f.advance(0.6);
    ASSERT_TRUE(a.object("panel").activeSelf());
    // At 0.6 s the panel is up and the request is still to come. Switching the screen off ends its
    // routine, so neither the request nor the hiding takes place. Code that closes a screen at
    // this moment has to hide the panel itself.
    a.object("screen").setActive(false);
    a.f.advance(1.0);
    EXPECT_TRUE(a.object("panel").activeSelf());
    EXPECT_EQ(a.showing(), "");
}

TEST(AdCallPoints, WithoutAFacadeEachGuardedRequestIsLoggedAndTheCallerGoesOn) {
    AdFixture a;
    Json objects = ad_test::screens();
    objects.push_back({{"id", "toolkit"}, {"components", {{{"kind", "ToolKit_Ads_Calling"}}}}});
    a.load(objects);
    auto& screen = a.screen();

    screen.Applovin_Show_MainMenu_Banner_Ad();
    screen.Applovin_Hide_MainMenu_Banner_Ad();
    screen.Applovin_Show_GamePlay_Banner_Ad();
    screen.Applovin_Hide_GamePlay_Banner_Ad();
    screen.Applovin_Show_MREC_Ad();
    screen.Applovin_Hide_MREC_Ad();
    screen.Applovin_Show_AppOpen_Ad();
    screen.Applovin_Show_Rewarded_Ad([] {});
    // One line for each of the eight calls above. That the last of them is reached shows that a
    // failed request does not throw into its caller.
    EXPECT_EQ(a.f.logs().count("no ad facade"), 8);

    // The wait routine's requests fail inside its guard; the panel is still hidden.
    screen.Applovin_Show_Intertial_Ad(0);
    a.f.advance(1.1);
    // One more line, not two, although id 0 has a follow-up request: the first failure leaves the
    // guarded part and skips the rest of it. Hiding the panel lies outside that part and still
    // happens.
    EXPECT_EQ(a.f.logs().count("no ad facade"), 9);
    EXPECT_FALSE(a.object("panel").activeSelf());
}

TEST(AdCallPoints, WithoutAFacadeTheUnguardedRequestsEndTheirCaller) {
    AdFixture a;
    Json objects = ad_test::screens();
    objects.push_back({{"id", "toolkit"}, {"components", {{{"kind", "ToolKit_Ads_Calling"}}}}});
    a.load(objects);

    // The same call on "screen" is guarded and only logs; on the menu the exception reaches the
    // caller, so whatever the caller had planned next does not run.
    EXPECT_THROW(a.menu().Applovin_Show_AppOpen_Ad(), engine::MissingReference);
    auto& toolkit = a.get<game::ToolKit_Ads_Calling>("toolkit");
    EXPECT_THROW(toolkit.Applovin_Show_MREC_Ad(), engine::MissingReference);
    EXPECT_THROW(toolkit.Applovin_Hide_MREC_Ad(), engine::MissingReference);
    EXPECT_THROW(toolkit.Applovin_Show_AppOpen_Ad(), engine::MissingReference);
    // Guarded, the menu's other requests go on.
    EXPECT_NO_THROW(a.menu().Applovin_Show_MREC_Ad());
}

TEST(AdCallPoints, AFacadeWithoutItsWrapperFailsInsideItsOwnGuard) {
    AdFixture a;
    Json set = ad_test::persistentSet("ads");
    // Takes the wrapper reference out of the facade's component while the facade itself stays in
    // the scene.
    set["components"][0].erase("VantorAdManager");
    Json objects = ad_test::screens();
    objects.push_back(set);
    a.load(objects);

    a.screen().Applovin_Show_MREC_Ad();
    // The log names the reference that is not set, and the count of 0 below shows that the facade
    // was found. The two failures can therefore be told apart in a log.
    EXPECT_EQ(a.f.logs().count("game::VantorAdManager that is not set"), 1) << a.logText();
    EXPECT_EQ(a.f.logs().count("no ad facade"), 0);
}

TEST(AdCallPoints, AreDescribedOnTheScreensKindForButtonsAndEvents) {
    AdFixture a;
    const engine::KindDesc* kind = a.f.kinds.find("GuardedScreen");
    // Stops the test here, as the pointer is used in the loop and again for the call below.
    ASSERT_NE(kind, nullptr);
    for (const char* op :
         {"Applovin_Show_MainMenu_Banner_Ad", "Applovin_Hide_MainMenu_Banner_Ad",
          "Applovin_Show_GamePlay_Banner_Ad", "Applovin_Hide_GamePlay_Banner_Ad",
          "Applovin_Show_MREC_Ad", "Applovin_Hide_MREC_Ad", "Applovin_Show_AppOpen_Ad",
          "Applovin_Show_Intertial_Ad", "Applovin_Show_Intertial_Wait"}) {
        // Buttons and events find an operation by its text name, so renaming a method without its
        // description would break the binding, not the build.
        EXPECT_NE(kind->operation(op), nullptr) << op;
    }
    // Bound from a scene event, the wait routine runs on the screen.
    a.loadAll();
    a.setUpAds();
    // The argument arrives as a floating-point value although the id is a whole number, so the
    // call has to convert it. Id 1 is the case that asks for an interstitial.
    a.rt().invoke(a.screen(), *kind->operation("Applovin_Show_Intertial_Wait"),
                  std::vector<engine::Value>{1.0});
    // Past both the panel's half second and the request that follows it, as in the timing test
    // above.
    a.f.advance(1.05);
    EXPECT_NE(a.showing(), "");
}

} // namespace
