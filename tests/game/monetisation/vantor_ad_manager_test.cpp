// The ad network wrapper against the local ad network: set-up, load retries, the rewarded cycle,
// app-open ads, banners, and the revenue event of each paid impression.

#include "tests/game/monetisation/ad_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ad_test::AdFixture;
using ad_test::Json;
using engine::AdEvent;
using engine::AdFormat;

namespace {

// Game times of the wrapper's load requests for one format, from the trace.
class LoadTimes {
public:
    // The sink keeps this object's address, so it must stay where it was built while the trace can
    // still write lines. Both tests build it before the scene loads, so the first request is
    // recorded too.
    LoadTimes(engine::Runtime& rt, std::string format) : format_(std::move(format)) {
        rt.trace().openSink([this](const std::string& text) {
            const Json line = Json::parse(text);
            // Trace lines of other kinds may lack these fields; the defaults make them fail the
            // match instead of throwing. The time is read only after a match, because [] on a
            // const object needs the key to exist.
            if (line.value("call", "") == "load" && line.value("format", "") == format_) {
                times.push_back(line["t"].get<double>());
            }
        });
    }
    std::vector<double> gaps() const {
        std::vector<double> out;
        // Starting at 1 pairs each time with the one before, so n requests give n - 1 gaps, and
        // none or one gives an empty list. Requests at 0, 2 and 6 give 2 and 4.
        for (size_t i = 1; i < times.size(); ++i) {
            out.push_back(times[i] - times[i - 1]);
        }
        return out;
    }
    std::vector<double> times;

private:
    std::string format_;
};

engine::HeadlessOptions instantLoads(double fill) {
    engine::HeadlessOptions options = ad_test::reliableAds();
    options.ads.fillRate = fill;
    // With no latency, a failed load answers at once, so the gap between two requests is the retry
    // delay plus a frame.
    options.ads.loadLatency = 0.0;
    return options;
}

TEST(VantorAdManagerSetUp, InitialisesWithTheIdsAfterTwoAndAHalfSecondsOfGameTime) {
    AdFixture a;
    a.loadAll();
    a.rt().clock().setTimeScale(0.0F);
    a.facade().Initialized();
    // Ten seconds is four times the wait, so a timer on unscaled time would have fired by now.
    a.f.advance(10.0);
    EXPECT_FALSE(a.network().initialised()) << "the set-up waits in game time";

    a.rt().clock().setTimeScale(1.0F);
    // The two steps stand on either side of the 2.5 s wait: at 2.45 s no key is set, at 2.55 s it
    // is.
    a.f.advance(2.45);
    EXPECT_EQ(a.network().sdkKey(), "");
    a.f.advance(0.1);
    EXPECT_EQ(a.network().sdkKey(), "test-key") << "the scene's value wins";
    // Setting the key only starts the network; it reports itself initialised some time later, so
    // this is checked apart from the key.
    a.f.advance(1.5);
    ASSERT_TRUE(a.network().initialised());

    // Unset ids come from assets/ads.json; banners and the rectangle sit at the facade's anchors.
    const std::string menuBanner = a.ids().Applovin_MainMenu_Banner_adUnitId;
    EXPECT_EQ(menuBanner, "YOUR_MainMenu_BANNER_AD_UNIT_ID");
    const engine::AdUnitState* banner = a.network().find(AdFormat::Banner, menuBanner);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->position, engine::AdPosition::BottomCenter);
    EXPECT_EQ(banner->color.a, 0.0F) << "the banners' background is transparent";
    EXPECT_FALSE(banner->visible);
    const engine::AdUnitState* mrec =
        a.network().find(AdFormat::MediumRectangle, a.ids().Applovin_Mrec_adUnitId);
    ASSERT_NE(mrec, nullptr);
    EXPECT_EQ(mrec->position, engine::AdPosition::Centered);
    a.f.advance(1.0);
    EXPECT_TRUE(a.f.logs().contains("I have a MainMenuBanner Ad")) << a.logText();
    EXPECT_TRUE(a.f.logs().contains("I have a GameplayBanner Ad"));
    EXPECT_TRUE(a.ready(AdFormat::AppOpen, a.ids().AppOpen_adUnitId));
}

TEST(VantorAdManagerRetry, BacksOffByPowersOfTwoUpToSixtyFourSecondsAndResetsOnALoad) {
    // The delay is 2 to the power of the attempt, with the result held at 64: attempt 6 gives 64,
    // and so do 7 and 40.
    EXPECT_THAT((std::vector<double>{
                    game::VantorAdManager::retryDelay(1), game::VantorAdManager::retryDelay(2),
                    game::VantorAdManager::retryDelay(3), game::VantorAdManager::retryDelay(4),
                    game::VantorAdManager::retryDelay(5), game::VantorAdManager::retryDelay(6),
                    game::VantorAdManager::retryDelay(7), game::VantorAdManager::retryDelay(40)}),
                testing::ElementsAre(2, 4, 8, 16, 32, 64, 64, 64));

    AdFixture a(instantLoads(0.0));
    LoadTimes loads(a.rt(), "interstitial");
    a.loadAll();
    a.setUpAds();
    // The seven waits add up to 190 s. The extra second takes in the frame lost on each retry,
    // about 0.12 s in all, and is far too short for the eighth wait to end.
    a.f.advance(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
    // Each failure arrives a frame after its request.
    const std::vector<double> expected = {2, 4, 8, 16, 32, 64, 64};
    const std::vector<double> gaps = loads.gaps();
    // The loop below indexes gaps by the expected count, so a shorter list has to stop the test
    // here.
    ASSERT_GE(gaps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The tolerance is just over one frame, so a timer that lands a frame early or late still
        // passes: the first gap may be about 2.00 to 2.04 s.
        EXPECT_NEAR(gaps[i], expected[i] + 1.0 / 60, 0.02) << "retry " << i + 1;
    }
    EXPECT_EQ(a.wrapper().Intertial_retryAttempt, 8) << "the first load and seven retries failed";

    // A load that fills resets the count: the next failure waits 2 s again.
    a.network().settings().fillRate = 1.0;
    // The eighth failure left a 64 s wait running. This outlasts it, so the pending retry goes out
    // with the fill rate at 1 and succeeds.
    a.f.advance(65);
    EXPECT_EQ(a.wrapper().Intertial_retryAttempt, 0);
    a.network().settings().fillRate = 0.0;
    // The ad that just loaded is still there to show. The fill rate was dropped first, so it is
    // the load after the close that fails.
    a.facade().Applovin_Show_Intertial_Ad();
    a.f.advance(3.1); // the ad closes and the next load fails
    EXPECT_EQ(a.wrapper().Intertial_retryAttempt, 1);
    const size_t before = loads.times.size();
    a.f.advance(2.1);
    EXPECT_EQ(loads.times.size(), before + 1);
    // The rewarded ad also loaded while the fill rate was 1 and has not been shown since, so it
    // had no reason to load again and fail.
    EXPECT_EQ(a.wrapper().Rewarded_retryAttempt, 0) << "the rewarded count is its own";
}

TEST(VantorAdManagerRetry, WaitsInGameTime) {
    AdFixture a(instantLoads(0.0));
    LoadTimes loads(a.rt(), "rewarded");
    a.loadAll();
    a.setUpAds();
    // Exactly one failure means a 2 s retry is pending when the clock stops.
    ASSERT_EQ(a.wrapper().Rewarded_retryAttempt, 1);
    const size_t before = loads.times.size();
    a.rt().clock().setTimeScale(0.0F);
    a.f.advance(30);
    EXPECT_EQ(loads.times.size(), before);
    a.rt().clock().setTimeScale(1.0F);
    // Enough for the pending 2 s wait but not for the 4 s one after it, so exactly one request is
    // added.
    a.f.advance(2.1);
    EXPECT_EQ(loads.times.size(), before + 1);
}

// GoogleTest builds a new fixture for each test, so each starts with its own network, a loaded
// rewarded ad and a count of zero. If the check in SetUp fails, the test body does not run.
class RewardedCycle : public testing::Test {
protected:
    void SetUp() override {
        a.loadAll();
        a.setUpAds();
        ASSERT_TRUE(a.ready(AdFormat::Rewarded, rewardedId()));
    }
    std::string rewardedId() { return a.ids().Applovin_Rewarded_adUnitId; }
    void show() {
        a.screen().Applovin_Show_Rewarded_Ad([this] { ++granted; });
        a.f.frame();
    }

    AdFixture a;
    int granted = 0;
};

TEST_F(RewardedCycle, AnAdWatchedToItsEndRunsTheActionOnceAndLoadsTheNext) {
    // The rectangle is put up first so that its hiding can be seen.
    a.facade().Applovin_Show_MREC_Ad();
    show();
    EXPECT_EQ(a.showing(), rewardedId());
    EXPECT_FALSE(a.mrecVisible()) << "a shown rewarded ad hides the rectangle";
    a.f.advance(3.1);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(a.f.logs().count("Used Gets a Reward"), 1);
    EXPECT_EQ(a.f.logs().count("Ad has been Closed"), 1);
    // Skip does not tell a skipped ad from a watched one: it is true here after a full watch, and
    // also after a display failure.
    EXPECT_TRUE(a.wrapper().Skip);
    a.f.advance(1.1);
    EXPECT_TRUE(a.ready(AdFormat::Rewarded, rewardedId()));
    EXPECT_EQ(granted, 1);
}

TEST_F(RewardedCycle, AnAdClosedEarlyIsSkippedAndGrantsNothing) {
    show();
    // Well short of the roughly three seconds an ad runs, so the close comes before the reward.
    a.f.advance(0.5);
    ASSERT_TRUE(a.network().closeFullScreenAd());
    a.f.frame();
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(a.f.logs().count("Skipped an Applovin Rewarded AD"), 1);
    EXPECT_EQ(a.f.logs().count("Ad has been Skipped"), 1);
    a.f.advance(1.1);
    EXPECT_TRUE(a.ready(AdFormat::Rewarded, rewardedId()));
}

TEST_F(RewardedCycle, EachDisplayFailureReloadsAndMakesANoVideoPopup) {
    // Loads still fill; only showing fails. That is why the ad can be ready again before the
    // second attempt.
    a.network().settings().displayFailureRate = 1.0;
    show();
    EXPECT_EQ(a.popups(), 1);
    a.f.advance(1.1);
    ASSERT_TRUE(a.ready(AdFormat::Rewarded, rewardedId())) << "reloaded";
    show();
    EXPECT_EQ(a.popups(), 2);
    EXPECT_TRUE(a.wrapper().Skip);
    EXPECT_EQ(granted, 0);
}

TEST_F(RewardedCycle, ARequestWithNoAdReadyKeepsTheActionAndTheRectangle) {
    show();
    a.f.advance(3.1); // used up; the next is loading
    ASSERT_FALSE(a.ready(AdFormat::Rewarded, rewardedId()));
    a.facade().Applovin_Show_MREC_Ad();
    int other = 0;
    a.screen().Applovin_Show_Rewarded_Ad([&other] { ++other; });
    // The rectangle gives way only to an ad that is really shown, so a refused request leaves it
    // up.
    EXPECT_TRUE(a.mrecVisible());
    // The stored action is still the first screen's.
    a.f.advance(1.1);
    show();
    a.f.advance(3.1);
    // One grant from each of the two ads watched to the end. The refused request between them ran
    // its action neither then nor when the next ad finished.
    EXPECT_EQ(granted, 2);
    EXPECT_EQ(other, 0);
}

TEST(VantorAdManagerAppOpen, ShowsAReadyAdOrAsksForOneAndTheMenuBannerReturnsOnClose) {
    AdFixture a;
    a.loadAll();
    a.setUpAds();
    const std::string appOpen = a.ids().AppOpen_adUnitId;
    a.facade().Applovin_Show_GamePlay_Banner_Ad();

    a.facade().Applovin_Show_AppOpen_Ad();
    EXPECT_EQ(a.showing(), appOpen);
    EXPECT_FALSE(a.mainMenuBannerVisible());
    EXPECT_FALSE(a.gameplayBannerVisible());
    a.f.advance(3.1);
    EXPECT_TRUE(a.mainMenuBannerVisible()) << "back when the app-open ad is dismissed";
    a.f.advance(1.1);
    EXPECT_TRUE(a.ready(AdFormat::AppOpen, appOpen)) << "the next one was asked for";

    // Not ready: one is asked for and the menu banner shows instead.
    a.network().settings().fillRate = 0.0;
    // This shows the ad loaded earlier. With the fill rate at zero its replacement fails to load,
    // so after the close no app-open ad is ready.
    a.facade().Applovin_Show_AppOpen_Ad();
    a.f.advance(3.1);
    a.f.advance(1.1);
    a.facade().Applovin_Show_GamePlay_Banner_Ad();
    a.facade().Applovin_Show_AppOpen_Ad();
    EXPECT_EQ(a.showing(), "");
    EXPECT_TRUE(a.mainMenuBannerVisible());
    EXPECT_FALSE(a.gameplayBannerVisible());
}

TEST(VantorAdManagerBanners, AtMostOneBannerIsVisibleAfterAnyShow) {
    AdFixture a;
    a.loadAll();
    a.setUpAds();
    using Show = void (game::AdManager::*)();
    // Each step pairs a call with whether the menu banner shows straight after it. The gameplay
    // banner is asked for twice in a row to check that a repeat does not toggle it, and the
    // app-open step expects neither banner.
    const std::pair<Show, bool> steps[] = {
        {&game::AdManager::Applovin_Show_MainMenu_Banner_Ad, true},
        {&game::AdManager::Applovin_Show_GamePlay_Banner_Ad, false},
        {&game::AdManager::Applovin_Show_GamePlay_Banner_Ad, false},
        {&game::AdManager::Applovin_Show_MainMenu_Banner_Ad, true},
        {&game::AdManager::Applovin_Show_AppOpen_Ad, false},
        {&game::AdManager::Applovin_Show_GamePlay_Banner_Ad, false},
    };
    for (const auto& [show, menuShown] : steps) {
        (a.facade().*show)();
        EXPECT_FALSE(a.mainMenuBannerVisible() && a.gameplayBannerVisible());
        EXPECT_EQ(a.mainMenuBannerVisible(), menuShown);
        // Long enough for the app-open ad to close and bring the menu banner back, so the last
        // step has a visible banner to replace.
        a.f.advance(3.2);
    }
    a.facade().Applovin_Hide_GamePlay_Banner_Ad();
    EXPECT_FALSE(a.gameplayBannerVisible());
}

TEST(VantorAdManagerRevenue, EachPaidImpressionSendsOneAdImpressionWithItsSixParameters) {
    AdFixture a;
    a.loadAll();
    a.setUpAds();
    a.f.advance(1.0);
    ASSERT_TRUE(a.analytics().collectionEnabled());
    // A second set-up run: handlers are not attached twice.
    a.wrapper().Onstart();
    // Covers the 2.5 s wait of the second set-up. Handlers attached twice would make the single
    // banner below count as two impressions.
    a.f.advance(4.0);

    const auto impressions = [&a] {
        std::vector<engine::QueuedEvent> out;
        for (const engine::QueuedEvent& e : a.analytics().queue().events()) {
            if (e.name == "ad_impression") {
                out.push_back(e);
            }
        }
        return out;
    };
    ASSERT_TRUE(impressions().empty()) << "nothing shown yet";

    a.facade().Applovin_Show_MainMenu_Banner_Ad();
    a.f.frames(2);
    std::vector<engine::QueuedEvent> events = impressions();
    ASSERT_EQ(events.size(), 1U);
    const Json& p = events[0].parameters;
    std::vector<std::string> names;
    // The names are compared in order, and that order is not alphabetical, so the check relies on
    // a Json type that keeps insertion order.
    for (const auto& [name, value] : p.items()) {
        names.push_back(name);
    }
    EXPECT_THAT(names, testing::ElementsAre("ad_platform", "ad_source", "ad_unit_name", "ad_format",
                                            "value", "currency"));
    EXPECT_EQ(p["ad_platform"], "AppLovin");
    EXPECT_EQ(p["ad_unit_name"], a.ids().Applovin_MainMenu_Banner_adUnitId);
    EXPECT_EQ(p["ad_format"], "BANNER");
    EXPECT_TRUE(p["value"].is_number_float());
    EXPECT_GT(p["value"].get<double>(), 0.0);
    EXPECT_EQ(p["currency"], "USD");
    EXPECT_FALSE(p["ad_source"].get<std::string>().empty());
    EXPECT_EQ(a.f.logs().count("Intertial is working fine here and Firebase event"), 1);

    // One each for the rectangle, an interstitial and the other banner.
    a.facade().Applovin_Show_MREC_Ad();
    a.facade().Applovin_Show_Intertial_Ad();
    a.facade().Applovin_Show_GamePlay_Banner_Ad();
    a.f.advance(3.5);
    // The menu banner's impression from before, plus the three just shown.
    EXPECT_EQ(impressions().size(), 4U);
}

} // namespace
