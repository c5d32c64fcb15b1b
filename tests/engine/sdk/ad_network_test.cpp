// The local ad network: initialisation, loads by fill rate and latency, full-screen shows, views
// that fill themselves, revenue, the network switch, listeners, settings and the trace.

#include "engine/sdk/ad_settings.h"
#include "tests/engine/sdk/sdk_fixture.h"
#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using sdk_testing::SdkRun;
using testing::ElementsAre;

namespace {

// Steps a simulated run frame by frame and checks what the local ad network reports, in which
// order and at what time. A typical test fixes the settings with predictable(), attaches an ear
// that records the notices, completes initialisation, loads an ad and shows it. That order
// matters: the helpers take their waiting times from the settings, and loads made before
// initialisation fail. Waits are mostly written as a delay plus one frame, so that a notice due at
// the delay has been delivered by the time it is checked.
constexpr double kFrame = 1.0 / 60.0;
constexpr AdFormat kAllFormats[] = {AdFormat::Banner, AdFormat::MediumRectangle,
                                    AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen};
// The ear registers for what is listed here and for nothing else. An event left out would go
// unheard, and the tests that compare the exact list of notices would not notice it arriving.
constexpr AdEvent kAllEvents[] = {
    AdEvent::Loaded,   AdEvent::LoadFailed, AdEvent::Displayed,   AdEvent::DisplayFailed,
    AdEvent::Clicked,  AdEvent::Hidden,     AdEvent::RevenuePaid, AdEvent::RewardReceived,
    AdEvent::Expanded, AdEvent::Collapsed};

struct Heard {
    AdNotice notice;
    // The run's time at delivery, not at the call that caused the notice; the timing tests
    // subtract the time of the call from it.
    double time;
};

// Listens to every notification of every format and keeps what it heard, with the real time.
class AdEar {
public:
    // Registers one listener for each pair of format and event. The listeners capture this
    // object's address and are not taken off again, so an ear must stay where it was built and
    // outlive the frames that deliver notices.
    explicit AdEar(SdkRun& run) {
        for (const AdFormat f : kAllFormats) {
            for (const AdEvent e : kAllEvents) {
                run.ads().on(f, e, [this, &run](const AdNotice& n) {
                    heard.push_back({n, run.now()});
                });
            }
        }
    }
    // "event unit" for each notice, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Heard& h : heard) {
            out.push_back(std::string(adEventName(h.notice.event)) + " " + h.notice.adUnitId);
        }
        return out;
    }
    int count(AdEvent event) const {
        int n = 0;
        for (const Heard& h : heard) {
            n += h.notice.event == event ? 1 : 0;
        }
        return n;
    }
    // Gives the earliest match, or null if the event was not heard. The pointer leads into the
    // vector, so a further notice or a clear() can leave it dangling; use it before the run goes
    // on.
    const Heard* first(AdEvent event) const {
        for (const Heard& h : heard) {
            if (h.notice.event == event) {
                return &h;
            }
        }
        return nullptr;
    }

    std::vector<Heard> heard;
};

// Settings a test can reason about: every load fills, no show fails.
void predictable(AdNetworkSettings& s) {
    // The tests repeat these seconds as plain numbers, for example 1.0 + kFrame for a load and 3.0
    // + kFrame for a show, so a change here has to be carried into those sums. A test that needs
    // another value sets it after calling this function, which would otherwise overwrite it.
    s.initSeconds = 0.5;
    s.fillRate = 1.0;
    s.loadLatency = 1.0;
    s.displayFailureRate = 0.0;
    s.displaySeconds = 3.0;
    s.bannerRefreshSeconds = 30.0;
    s.bannerRetrySeconds = 10.0;
}

// The wait is read from the settings at the time of the call, so they must be set beforehand, and
// the network must be online. A failed ASSERT returns from this helper only; the calling test
// carries on.
void initialise(SdkRun& run) {
    run.ads().initialise();
    run.advance(run.ads().settings().initSeconds + kFrame);
    ASSERT_TRUE(run.ads().initialised());
}

// Loads a full-screen ad and waits until it is ready.
void loadReady(SdkRun& run, AdFormat format, const std::string& id) {
    // Works only on an initialised, online network whose fill rate makes the load succeed. The
    // isReady() check is itself a traced call, which is why the trace test expects a "call
    // is_ready" line.
    run.ads().load(format, id);
    run.advance(run.ads().settings().loadLatency + kFrame);
    ASSERT_TRUE(run.ads().isReady(format, id));
}

// Has no behaviour; it exists to be the owner of a listener, so that the tests can destroy that
// owner or look for its object in the log.
class Watcher : public Component {};

} // namespace

// [SECTION] Initialisation

TEST(LocalAdNetwork, InitialisationCompletesAfterItsDelayAndReportsOncePerRequest) {
    SdkRun run;
    predictable(run.ads().settings());
    int reports = 0;
    run.ads().onInitialised([&reports] { ++reports; });
    run.ads().setSdkKey("key");
    run.ads().setUserId("user");
    run.ads().initialise();
    run.ads().initialise();
    // The two steps bracket the 0.5-second delay: the first ends a frame short of it, at about
    // 0.483, and the second a frame past it, at about 0.517. Completion too early fails the first
    // check, and too late fails the second.
    run.advance(0.5 - kFrame);
    EXPECT_FALSE(run.ads().initialised());
    run.advance(2 * kFrame);
    EXPECT_TRUE(run.ads().initialised());
    EXPECT_EQ(reports, 1) << "two requests while one is under way share its completion";
    EXPECT_EQ(run.ads().sdkKey(), "key");
    EXPECT_EQ(run.ads().userId(), "user");

    run.ads().initialise();
    run.advance(0.5 + kFrame);
    EXPECT_EQ(reports, 2) << "a request after completion reports again";
}

TEST(LocalAdNetwork, InitialisationWaitsForTheNetworkAndLoadsFailWithoutIt) {
    SdkRun run;
    predictable(run.ads().settings());
    AdEar ear(run);
    int reports = 0;
    run.ads().onInitialised([&reports] { ++reports; });
    run.setOnline(false);
    run.ads().initialise();
    // Five seconds is ten times the initialisation delay, so a request that ignored the missing
    // network would have completed by now.
    run.advance(5.0);
    EXPECT_FALSE(run.ads().initialised());
    EXPECT_EQ(reports, 0);

    // There is no second initialise() call: the request made offline is still pending and
    // completes once its delay has run with the network back.
    run.setOnline(true);
    run.advance(0.5 + kFrame);
    EXPECT_TRUE(run.ads().initialised());
    EXPECT_EQ(reports, 1);

    // Going offline after initialisation separates the two causes of failure: the load must now
    // report the missing network, not a missing initialisation.
    run.setOnline(false);
    run.ads().load(AdFormat::Interstitial, "inter");
    run.advance(1.0 + kFrame);
    ASSERT_EQ(ear.count(AdEvent::LoadFailed), 1);
    EXPECT_EQ(ear.first(AdEvent::LoadFailed)->notice.error.code, ad_error::kNoNetwork);
    EXPECT_FALSE(run.ads().isReady(AdFormat::Interstitial, "inter"));
}

TEST(LocalAdNetwork, AnOfflineRunStartsWithoutNetwork) {
    HeadlessOptions options;
    options.offline = true;
    SdkRun run(1, options);
    predictable(run.ads().settings());
    run.ads().initialise();
    // Six times the set delay, with the run never put online, so the request has to remain open.
    run.advance(3.0);
    EXPECT_FALSE(run.ads().initialised());
}

TEST(LocalAdNetwork, LoadsBeforeInitialisationFail) {
    SdkRun run;
    predictable(run.ads().settings());
    AdEar ear(run);
    // The run is online but initialise() was not called, so the error code can only be the one for
    // that.
    run.ads().load(AdFormat::Rewarded, "rew");
    run.advance(1.0 + kFrame);
    ASSERT_EQ(ear.count(AdEvent::LoadFailed), 1);
    EXPECT_EQ(ear.first(AdEvent::LoadFailed)->notice.error.code, ad_error::kNotInitialised);
}

// [SECTION] Loads

namespace {

// Whether each of 64 interstitial units filled, in a run of `seed` at `fillRate`.
std::vector<bool> fills(uint64_t seed, double fillRate) {
    // Each call builds a new run, so the random draws start afresh from the seed and two calls
    // with the same arguments can be compared. The fill rate is set after predictable(), which
    // puts it at 1. All 64 loads are requested before time moves on, so one wait covers them.
    SdkRun run(seed);
    predictable(run.ads().settings());
    run.ads().settings().fillRate = fillRate;
    initialise(run);
    for (int i = 0; i < 64; ++i) {
        run.ads().load(AdFormat::Interstitial, "u" + std::to_string(i));
    }
    run.advance(1.0 + kFrame);
    std::vector<bool> out;
    for (int i = 0; i < 64; ++i) {
        out.push_back(run.ads().isReady(AdFormat::Interstitial, "u" + std::to_string(i)));
    }
    return out;
}

int filled(const std::vector<bool>& v) {
    return static_cast<int>(std::count(v.begin(), v.end(), true));
}

} // namespace

TEST(LocalAdNetwork, LoadsFillByTheFillRateAndRepeatPerSeed) {
    EXPECT_EQ(filled(fills(3, 0.0)), 0);
    EXPECT_EQ(filled(fills(3, 1.0)), 64);
    // At a rate of 0.5 about 32 of 64 units should fill, with a standard deviation of 4. The
    // bounds of 16 and 48 lie four deviations to either side, wide enough for an ordinary seed
    // while still catching a rate that is ignored.
    const auto half = fills(3, 0.5);
    EXPECT_GT(filled(half), 16);
    EXPECT_LT(filled(half), 48);
    EXPECT_EQ(fills(3, 0.5), half) << "the same seed draws the same outcomes";
    EXPECT_NE(fills(4, 0.5), half) << "another seed draws others";
}

TEST(LocalAdNetwork, AnUnfilledLoadReportsNoFill) {
    SdkRun run;
    predictable(run.ads().settings());
    run.ads().settings().fillRate = 0.0;
    AdEar ear(run);
    initialise(run);
    run.ads().load(AdFormat::AppOpen, "open");
    run.advance(1.0 + kFrame);
    // The ear was attached before initialisation, yet the list holds the failed load alone:
    // completion goes to the onInitialised() listeners and not out as an ad event.
    EXPECT_THAT(ear.names(), ElementsAre("load_failed open"));
    EXPECT_EQ(ear.heard[0].notice.error.code, ad_error::kNoFill);
    EXPECT_EQ(ear.heard[0].notice.format, AdFormat::AppOpen);
}

TEST(LocalAdNetwork, LoadLatencyIsUnscaledTime) {
    struct Case {
        float timeScale;
        double latency;
    };
    // Scale 0 stops game time altogether, so a load timed by it would not arrive. At scale 0.5 a
    // latency of 2 seconds would stretch to 4 real ones. Two latencies at scale 0 show that the
    // setting is still followed there.
    for (const Case c : {Case{1.0f, 1.0}, Case{0.0f, 1.0}, Case{0.0f, 0.25}, Case{0.5f, 2.0}}) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale) + ", latency " +
                     std::to_string(c.latency));
        SdkRun run;
        predictable(run.ads().settings());
        run.ads().settings().loadLatency = c.latency;
        AdEar ear(run);
        initialise(run);
        // Set only after initialisation, so the scale bears on the load alone.
        run.rt().clock().setTimeScale(c.timeScale);
        const double gameTime = run.rt().clock().time();
        const double requested = run.now();
        run.ads().load(AdFormat::Interstitial, "inter");
        run.advance(c.latency - kFrame);
        EXPECT_EQ(ear.count(AdEvent::Loaded), 0);
        run.advance(2 * kFrame);
        ASSERT_EQ(ear.count(AdEvent::Loaded), 1);
        // Delivery falls on the first frame at or after the latency: for 0.25 seconds, between
        // 0.25 and about 0.267. The 1e-9 absorbs the rounding of many added frame times.
        const double delivered = ear.first(AdEvent::Loaded)->time - requested;
        EXPECT_GE(delivered, c.latency - 1e-9);
        EXPECT_LT(delivered, c.latency + kFrame + 1e-9);
        if (c.timeScale == 0.0f) {
            EXPECT_EQ(run.rt().clock().time(), gameTime);
        }
    }
}

TEST(LocalAdNetwork, ASecondLoadKeepsTheAdOrTheLoadUnderWay) {
    SdkRun run;
    predictable(run.ads().settings());
    AdEar ear(run);
    initialise(run);
    // The first load is due at 1.0. The second call comes at 0.5, while it is under way, and the
    // third just after 1.0, when the ad is ready. Had either started a load of its own, the last 2
    // seconds would have brought a second notice.
    run.ads().load(AdFormat::Interstitial, "inter");
    run.advance(0.5);
    run.ads().load(AdFormat::Interstitial, "inter");
    run.advance(0.5 + kFrame);
    run.ads().load(AdFormat::Interstitial, "inter");
    run.advance(2.0);
    EXPECT_THAT(ear.names(), ElementsAre("loaded inter"));
}

TEST(LocalAdNetwork, FullScreenCallsRefuseViewFormats) {
    SdkRun run;
    // The network is not initialised here, so the refusal depends on the format alone and comes as
    // an exception from the call, not as a later notice.
    for (const AdFormat f : {AdFormat::Banner, AdFormat::MediumRectangle}) {
        EXPECT_THROW(run.ads().load(f, "view"), std::invalid_argument);
        EXPECT_THROW(run.ads().isReady(f, "view"), std::invalid_argument);
        EXPECT_THROW(run.ads().show(f, "view"), std::invalid_argument);
    }
}

// [SECTION] Showing full-screen ads

TEST(LocalAdNetwork, ARewardedAdReportsDisplayedRewardAndHiddenAfterItsDisplayTime) {
    for (const float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(timeScale));
        SdkRun run;
        predictable(run.ads().settings());
        AdEar ear(run);
        initialise(run);
        loadReady(run, AdFormat::Rewarded, "rew");
        // Drops the notice of the load, so the list compared below begins with the show.
        ear.heard.clear();
        run.rt().clock().setTimeScale(timeScale);

        const double shown = run.now();
        run.ads().show(AdFormat::Rewarded, "rew", "Shop", "data");
        EXPECT_TRUE(run.ads().fullScreenAdShowing()) << "it takes the pointer at once";
        EXPECT_FALSE(run.ads().isReady(AdFormat::Rewarded, "rew")) << "a shown ad is used up";
        // The show lasts 3 seconds from the call: still up a frame before that, gone a frame
        // after. The pass with time scale 0 holds the same limits, so the display time is real
        // time too.
        run.advance(3.0 - kFrame);
        EXPECT_TRUE(run.ads().fullScreenAdShowing());
        run.advance(2 * kFrame);
        EXPECT_FALSE(run.ads().fullScreenAdShowing());

        // The reward has to come before the hidden notice, so a game that resumes on hidden
        // already knows whether it was earned.
        EXPECT_THAT(ear.names(), ElementsAre("displayed rew", "revenue_paid rew",
                                             "reward_received rew", "hidden rew"));
        const Heard& hidden = *ear.first(AdEvent::Hidden);
        EXPECT_GE(hidden.time - shown, 3.0 - 1e-9);
        EXPECT_LT(hidden.time - shown, 3.0 + kFrame + 1e-9);
        EXPECT_EQ(ear.first(AdEvent::Displayed)->time, shown + kFrame)
            << "delivered in the next frame, not inside show()";
        const AdNotice& reward = ear.first(AdEvent::RewardReceived)->notice;
        EXPECT_EQ(reward.reward.label, "Reward");
        EXPECT_EQ(reward.reward.amount, 1);
        EXPECT_EQ(hidden.notice.info.placement, "Shop");
    }
}

TEST(LocalAdNetwork, AnInterstitialReportsNoReward) {
    SdkRun run;
    predictable(run.ads().settings());
    AdEar ear(run);
    initialise(run);
    loadReady(run, AdFormat::Interstitial, "inter");
    ear.heard.clear();
    run.ads().show(AdFormat::Interstitial, "inter");
    run.advance(3.0 + kFrame);
    EXPECT_THAT(ear.names(), ElementsAre("displayed inter", "revenue_paid inter", "hidden inter"));
}

TEST(LocalAdNetwork, AClosedRewardedAdIsHiddenWithoutRewardAndOnlyOnce) {
    SdkRun run;
    predictable(run.ads().settings());
    AdEar ear(run);
    initialise(run);
    loadReady(run, AdFormat::Rewarded, "rew");
    ear.heard.clear();
    run.ads().show(AdFormat::Rewarded, "rew");
    // Closes the ad after 1 of its 3 seconds. The 5 seconds run afterwards go past the moment at
    // which it would have ended by itself, so a leftover timer would show up as a late reward or a
    // second hidden notice.
    run.advance(1.0);
    EXPECT_TRUE(run.ads().closeFullScreenAd());
    run.frame();
    EXPECT_FALSE(run.ads().fullScreenAdShowing());
    run.advance(5.0);
    EXPECT_THAT(ear.names(), ElementsAre("displayed rew", "revenue_paid rew", "hidden rew"));
    EXPECT_FALSE(run.ads().closeFullScreenAd());
}

TEST(LocalAdNetwork, AShowThatCannotDisplayReportsDisplayFailedAlone) {
    struct Case {
        const char* name;
        double failureRate;
        bool loaded;
        bool anotherShowing;
        int code;
        bool usedUp;
    };
    // A failed display uses up the loaded ad, while a refusal because another ad is up leaves it
    // ready for a later show. In the row with nothing loaded the last column makes no difference,
    // since the readiness check also asks whether an ad was loaded.
    const Case cases[] = {
        {"failure rate 1", 1.0, true, false, ad_error::kDisplayFailed, true},
        {"nothing loaded", 0.0, false, false, ad_error::kNotReady, true},
        {"another ad up", 0.0, true, true, ad_error::kAnotherAdShowing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkRun run;
        predictable(run.ads().settings());
        AdEar ear(run);
        initialise(run);
        // The other ad goes up first. Loading the interstitial then takes about 1 of its 3
        // seconds, so it is still showing when the refused show is made.
        if (c.anotherShowing) {
            loadReady(run, AdFormat::AppOpen, "open");
            run.ads().show(AdFormat::AppOpen, "open");
        }
        if (c.loaded) {
            loadReady(run, AdFormat::Interstitial, "inter");
        }
        ear.heard.clear();
        // Changed only now, so that it affects the show under test and none of the setup.
        run.ads().settings().displayFailureRate = c.failureRate;
        run.ads().show(AdFormat::Interstitial, "inter");
        EXPECT_EQ(run.ads().fullScreenAdShowing(), c.anotherShowing);
        run.frame();
        ASSERT_EQ(ear.heard.size(), 1U);
        EXPECT_EQ(ear.heard[0].notice.event, AdEvent::DisplayFailed);
        EXPECT_EQ(ear.heard[0].notice.error.code, c.code);
        EXPECT_EQ(run.ads().isReady(AdFormat::Interstitial, "inter"), !c.usedUp && c.loaded);
        // Long enough for the other ad to run out, so its hidden notice is counted, and for a
        // wrongly started interstitial to give itself away.
        run.advance(4.0);
        EXPECT_EQ(ear.count(AdEvent::RevenuePaid) + ear.count(AdEvent::Displayed), 0);
        EXPECT_EQ(ear.count(AdEvent::Hidden), c.anotherShowing ? 1 : 0)
            << "only the ad that was already up closes";
    }
}

// [SECTION] Banners and the medium rectangle

TEST(LocalAdNetwork, ViewsFillThemselvesAndRetryAfterAFailure) {
    SdkRun run;
    predictable(run.ads().settings());
    run.ads().settings().fillRate = 0.0;
    AdEar ear(run);
    run.ads().createBanner("banner", AdPosition::BottomCenter);
    run.ads().createMediumRectangle("mrec", AdPosition::Centered);
    run.advance(2.0);
    EXPECT_TRUE(ear.heard.empty()) << "nothing loads before initialisation";

    // Completing initialisation starts the loads of the views made earlier, so their first results
    // arrive one latency later, in the order of creation.
    initialise(run);
    run.advance(1.0);
    EXPECT_THAT(ear.names(), ElementsAre("load_failed banner", "load_failed mrec"));

    run.ads().settings().fillRate = 1.0;
    // The retry delay of 10 seconds plus the load latency of 1. The fill rate was raised before
    // the retry, so the second attempt succeeds without a call from the test.
    run.advance(10.0 + 1.0);
    EXPECT_THAT(ear.names(), ElementsAre("load_failed banner", "load_failed mrec", "loaded banner",
                                         "loaded mrec"));
    EXPECT_TRUE(run.ads().find(AdFormat::Banner, "banner")->hasAd);
    EXPECT_FALSE(run.ads().find(AdFormat::Banner, "banner")->visible)
        << "a created view stays hidden until shown";
    EXPECT_EQ(ear.count(AdEvent::RevenuePaid), 0) << "an ad nobody saw earns nothing";
}

TEST(LocalAdNetwork, AViewCreatedAfterInitialisationLoadsAtOnce) {
    SdkRun run;
    predictable(run.ads().settings());
    AdEar ear(run);
    initialise(run);
    run.ads().createBanner("banner", AdPosition::TopLeft);
    run.ads().setBannerBackgroundColor("banner", {0.0f, 0.0f, 0.0f, 0.0f});
    run.advance(1.0 + kFrame);
    EXPECT_THAT(ear.names(), ElementsAre("loaded banner"));
    const AdUnitState* banner = run.ads().find(AdFormat::Banner, "banner");
    EXPECT_EQ(banner->position, AdPosition::TopLeft);
    EXPECT_EQ(banner->color, (Colour{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(LocalAdNetwork, EachImpressionIsPaidOnce) {
    SdkRun run;
    predictable(run.ads().settings());
    AdEar ear(run);
    initialise(run);
    run.ads().createBanner("banner", AdPosition::BottomCenter);
    run.advance(1.0 + kFrame);
    // The second call finds the banner already visible and must not count as another impression.
    // Payment belongs to the loaded ad, not to the act of showing it, so hiding and showing again
    // below adds nothing either.
    run.ads().showBanner("banner");
    run.ads().showBanner("banner");
    run.frame();
    EXPECT_EQ(ear.count(AdEvent::RevenuePaid), 1) << "the loaded ad is seen once shown";
    run.ads().hideBanner("banner");
    run.ads().showBanner("banner");
    run.frame();
    EXPECT_EQ(ear.count(AdEvent::RevenuePaid), 1) << "the same ad shown again earns nothing more";

    // Two refreshes while shown: two new ads, two impressions.
    run.advance(2 * (30.0 + 1.0) + kFrame);
    // The first ad plus two refreshes, each taking 30 seconds to fall due and 1 to load.
    EXPECT_EQ(ear.count(AdEvent::Loaded), 3);
    EXPECT_EQ(ear.count(AdEvent::RevenuePaid), 3);

    for (int i = 0; i < 3; ++i) {
        // Each show uses up its ad, so the same unit is loaded again on every pass.
        loadReady(run, AdFormat::Interstitial, "inter");
        run.ads().show(AdFormat::Interstitial, "inter");
        run.advance(3.0 + kFrame);
    }
    // Three banner impressions and three interstitials. The loop takes about 12 seconds, less than
    // the refresh interval, so the banner adds none of its own meanwhile.
    EXPECT_EQ(ear.count(AdEvent::RevenuePaid), 6);
    for (const Heard& h : ear.heard) {
        if (h.notice.event == AdEvent::RevenuePaid) {
            // Amounts vary by up to half around the average of the format: 0.0002 to 0.0006 for
            // the banner and 0.004 to 0.012 for the interstitial.
            const double average = h.notice.format == AdFormat::Banner ? 0.0004 : 0.008;
            EXPECT_GE(h.notice.info.revenue, 0.5 * average);
            EXPECT_LE(h.notice.info.revenue, 1.5 * average);
        }
    }
}

TEST(LocalAdNetwork, AHiddenViewIsRefreshedWhenNextShown) {
    SdkRun run;
    predictable(run.ads().settings());
    AdEar ear(run);
    initialise(run);
    run.ads().createMediumRectangle("mrec", AdPosition::Centered);
    // The ad loads at 1 second and would be due for a refresh at 31. Five more seconds would let
    // that refresh finish, so a count of one means it was held back.
    run.advance(1.0 + 30.0 + 5.0);
    EXPECT_EQ(ear.count(AdEvent::Loaded), 1) << "no refresh while nobody sees it";
    // Showing the view pays for the old ad and starts the overdue refresh at once; the new ad
    // arrives a latency later, in view, and is paid as well.
    run.ads().showMediumRectangle("mrec");
    run.advance(1.0 + kFrame);
    EXPECT_THAT(ear.names(), ElementsAre("loaded mrec", "revenue_paid mrec", "loaded mrec",
                                         "revenue_paid mrec"));
}

TEST(LocalAdNetwork, ClicksReachTheAdThatShows) {
    SdkRun run;
    predictable(run.ads().settings());
    AdEar ear(run);
    initialise(run);
    run.ads().createBanner("banner", AdPosition::BottomCenter);
    run.advance(1.0 + kFrame);
    EXPECT_FALSE(run.ads().click("banner")) << "a hidden banner cannot be clicked";
    run.ads().showBanner("banner");
    // A click on a banner also reports it expanded and collapsed, while one on the interstitial
    // reports the click alone, as the list below shows.
    EXPECT_TRUE(run.ads().click("banner"));
    loadReady(run, AdFormat::Interstitial, "inter");
    run.ads().show(AdFormat::Interstitial, "inter");
    EXPECT_TRUE(run.ads().click("inter"));
    EXPECT_FALSE(run.ads().click("elsewhere"));
    run.frame();
    EXPECT_THAT(ear.names(), ElementsAre("loaded banner", "revenue_paid banner", "clicked banner",
                                         "expanded banner", "collapsed banner", "loaded inter",
                                         "displayed inter", "revenue_paid inter", "clicked inter"));
}

// [SECTION] Listeners

TEST(LocalAdNetwork, ListenersUnregisterByTheirOwnToken) {
    SdkRun run;
    predictable(run.ads().settings());
    initialise(run);
    std::vector<std::string> heard;
    const ListenerToken first = run.ads().on(AdFormat::Interstitial, AdEvent::Loaded,
                                             [&heard](const AdNotice&) { heard.push_back("a"); });
    run.ads().on(AdFormat::Interstitial, AdEvent::Loaded,
                 [&heard](const AdNotice&) { heard.push_back("b"); });
    // Taking the same token off twice must not touch another registration: "b" still hears the
    // load and remains the only listener counted.
    run.ads().off(first);
    run.ads().off(first);
    loadReady(run, AdFormat::Interstitial, "inter");
    EXPECT_THAT(heard, ElementsAre("b"));
    EXPECT_EQ(run.ads().listenerCount(AdFormat::Interstitial, AdEvent::Loaded), 1U);
}

TEST(LocalAdNetwork, AListenerOwnedByADestroyedComponentIsDropped) {
    SdkRun run;
    predictable(run.ads().settings());
    initialise(run);
    SceneObject& object = run.rt().createObject("wrapper");
    const Watcher& owner = object.add<Watcher>();
    int calls = 0;
    run.ads().on(AdFormat::Rewarded, AdEvent::Loaded,
                 {owner, [&calls](const AdNotice&) { ++calls; }});
    EXPECT_EQ(run.ads().listenerCount(AdFormat::Rewarded, AdEvent::Loaded), 1U);
    // The owner goes before the load is made, so the notice finds no listener to call and the
    // count falls to zero without any off().
    run.rt().destroy(object);
    run.frame();
    loadReady(run, AdFormat::Rewarded, "rew");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(run.ads().listenerCount(AdFormat::Rewarded, AdEvent::Loaded), 0U);
}

TEST(LocalAdNetwork, AFailingListenerIsLoggedAndTheOthersStillHear) {
    SdkRun run;
    predictable(run.ads().settings());
    initialise(run);
    SceneObject& object = run.rt().createObject("wrapper");
    const Watcher& owner = object.add<Watcher>();
    int later = 0;
    // The two throwing listeners are registered ahead of the counting one, so it can be reached
    // only if both exceptions are caught one by one. The log names the unowned listener by its
    // unit and event, and the owned one by its object.
    run.ads().on(AdFormat::Interstitial, AdEvent::Loaded,
                 [](const AdNotice&) { throw std::runtime_error("unowned broke"); });
    run.ads().on(AdFormat::Interstitial, AdEvent::Loaded,
                 {owner, [](const AdNotice&) { throw std::runtime_error("owned broke"); }});
    run.ads().on(AdFormat::Interstitial, AdEvent::Loaded, [&](const AdNotice&) {
        ++later;
        // Registered during a delivery: hears the next notice, not this one.
        run.ads().on(AdFormat::Interstitial, AdEvent::Loaded, [&](const AdNotice&) { ++later; });
    });
    loadReady(run, AdFormat::Interstitial, "inter");
    // The outer listener adds 1. The one it registers would make it 2 if the delivery under way
    // picked up new listeners.
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(
        run.logs().contains("ad network: interstitial 'inter' loaded listener: unowned broke"));
    EXPECT_TRUE(run.logs().contains("'wrapper'"));
    EXPECT_TRUE(run.logs().contains("owned broke"));
}

// [SECTION] Settings and trace

TEST(LocalAdNetwork, TheAssetsCarryTheBuildsIds) {
    HeadlessOptions options;
    // Just these two are overridden. The load latency is left unset, so the value from the
    // settings file has to come through beside them.
    options.ads.fillRate = 0.25;
    options.ads.displaySeconds = 5.0;
    SdkRun run(1, options, CONVOY_ASSETS);
    const AdNetwork& ads = run.ads();
    // These keys must stay spelled exactly as the assets spell them; a correction made on one side
    // alone breaks the lookup.
    EXPECT_EQ(ads.defaultId("Applovin_Intertial_adUnitId"), "YOUR_INTERTIAL_UNIT_ID");
    EXPECT_EQ(ads.defaultId("Applovin_MainMenu_Banner_adUnitId"),
              "YOUR_MainMenu_BANNER_AD_UNIT_ID");
    EXPECT_EQ(ads.defaultId("Applovin_GamePlay_Banner_adUnitId"),
              "YOUR_GamePlay_BANNER_AD_UNIT_ID");
    EXPECT_EQ(ads.defaultId("Applovin_Mrec_adUnitId"), "YOUR_MREC_AD_UNIT_ID");
    EXPECT_EQ(ads.defaultId("AppOpen_adUnitId"), "YOUR_AppOpen_AD_UNIT_ID");
    EXPECT_EQ(ads.defaultId("Applovin_Rewarded_adUnitId"), "YOUR_REWARDED_UNIT_ID");
    EXPECT_EQ(ads.defaultIds().count("Applovin_Max_SDKKey"), 1U);
    EXPECT_EQ(ads.defaultId("Applovin_Max_SDKKey"), "");
    EXPECT_EQ(ads.defaultId("Applovin_Max_UserId"), "");
    EXPECT_EQ(ads.defaultIds().size(), 8U);

    const AdNetworkSettings& s = run.ads().settings();
    EXPECT_EQ(s.fillRate, 0.25) << "the run's override";
    EXPECT_EQ(s.displaySeconds, 5.0) << "the run's override";
    EXPECT_EQ(s.loadLatency, 1.0) << "from the file";
    EXPECT_EQ(s.networks.size(), 4U);
    EXPECT_FALSE(run.logs().contains("ads.json"));
}

TEST(LocalAdNetwork, ABadSettingsFileIsNamedAndTheDefaultsHold) {
    testing_support::TempDir dir;
    dir.write("build.json", R"({"scenes": []})");
    // The value 2 lies outside 0 to 1 and stands on the third line of the text, which is where the
    // "ads.json:3" of the expected message comes from. Moving the line breaks moves that number.
    dir.write("ads.json", "{\n  \"network\": {\n    \"fill_rate\": 2\n  }\n}\n");
    SdkRun run(1, {}, dir.path());
    EXPECT_TRUE(run.logs().contains(
        "ads.json:3: network.fill_rate: expected a number from 0 to 1, found 2; the ad network "
        "runs with its default settings"));
    EXPECT_EQ(run.ads().settings().fillRate, AdNetworkSettings().fillRate);
}

TEST(LocalAdNetwork, OverridesOutOfRangeAreRefused) {
    struct Case {
        std::optional<double> fillRate;
        std::optional<double> displayFailureRate;
        std::optional<double> loadLatency;
        const char* problem;
    };
    // The first three rows each set one bad field and leave the others unset, so the message has
    // to name the right one. The last row sits on the limits 0 and 1, which are allowed.
    const Case cases[] = {
        {1.5, {}, {}, "the ads' fill rate is a number from 0 to 1, not 1.5"},
        {{}, -0.1, {}, "display-failure rate is a number from 0 to 1, not -0.1"},
        {{}, {}, -1.0, "load latency is a number of seconds from 0, not -1"},
        {0.0, 1.0, 0.0, ""},
    };
    for (const Case& c : cases) {
        AdNetworkOverrides overrides;
        overrides.fillRate = c.fillRate;
        overrides.displayFailureRate = c.displayFailureRate;
        overrides.loadLatency = c.loadLatency;
        EXPECT_THAT(overrides.problem(), testing::HasSubstr(c.problem));
        // Needed for the last row: any text contains the empty string, so the substring check
        // alone would pass even if a problem were reported.
        EXPECT_EQ(overrides.problem().empty(), std::string(c.problem).empty());
    }
    HeadlessOptions options;
    // The same bad value given to a whole run is logged and dropped, and the run still starts.
    options.ads.fillRate = 1.5;
    SdkRun run(1, options);
    EXPECT_TRUE(run.logs().contains("the ad network keeps the settings of ads.json"));
    EXPECT_EQ(run.ads().settings().fillRate, AdNetworkSettings().fillRate);
}

TEST(LocalAdNetwork, TheTraceRecordsCallsAndNotifications) {
    SdkRun run;
    predictable(run.ads().settings());
    run.ads().setSdkKey("key");
    initialise(run);
    loadReady(run, AdFormat::Interstitial, "inter");
    run.ads().show(AdFormat::Interstitial, "inter", "Pause", "");
    run.advance(3.0 + kFrame);

    std::vector<std::string> lines;
    nlohmann::json revenue;
    for (const auto& line : run.traced("ad")) {
        // A traced line carries either a call or an event, and the prefix keeps the two apart in
        // the compared list. Changing settings leaves no line, so the list begins with the key
        // being set.
        lines.push_back(line.contains("call") ? "call " + line["call"].get<std::string>()
                                              : "event " + line["event"].get<std::string>());
        // Call lines have no "event" entry, so the lookup supplies a default in place of assuming
        // the key.
        if (line.value("event", "") == "revenue_paid") {
            revenue = line;
        }
    }
    EXPECT_THAT(lines, ElementsAre("call set_sdk_key", "call initialise", "event initialised",
                                   "call load", "event loaded", "call is_ready", "call show",
                                   "event displayed", "event revenue_paid", "event hidden"));
    EXPECT_EQ(revenue["format"], "interstitial");
    EXPECT_EQ(revenue["ad_unit"], "inter");
    EXPECT_EQ(revenue["ad_format"], "INTER");
    EXPECT_EQ(revenue["placement"], "Pause");
    EXPECT_EQ(revenue["network"], "Quillbrook Ads");
    EXPECT_EQ(revenue["precision"], "estimated");
    EXPECT_EQ(revenue["country"], "US");
    // The amount is drawn from a range, so only its type is checked here.
    EXPECT_TRUE(revenue["revenue"].is_number_float());
}
