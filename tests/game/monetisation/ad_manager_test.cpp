// The ad facade: rewarded results and the "NoVideo" popup, the readiness check, a second facade,
// and a further Initialized().

#include "engine/services/device_services.h"
#include "engine/services/headless_device.h"
#include "engine/ui/button.h"
#include "game/monetisation/NoVideoPopup.h"
#include "tests/game/monetisation/ad_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ad_test::AdFixture;
using ad_test::Json;

namespace {

// Copies out the text of each captured line in log order, so that gmock container matchers can
// compare whole lines.
std::vector<std::string> texts(const engine::LogCapture& logs) {
    std::vector<std::string> out;
    for (const auto& line : logs.lines()) {
        out.push_back(line.text);
    }
    return out;
}

TEST(AdManagerRewards, AnEarnedRewardLogsThenRunsTheActionAndAMissingOneIsLogged) {
    AdFixture a;
    a.loadAll();
    int granted = 0;
    a.facade().Reward_For_Applovin_Rewarded_AD([&granted] { ++granted; });
    EXPECT_EQ(granted, 1);
    EXPECT_THAT(texts(a.f.logs()),
                testing::Contains("I have Some Reward Due to Applovin RewardedIntertial AD"));

    a.f.logs().clear();
    // A default-constructed action is empty. The reward line is still written first and a second
    // line reports the gap, so after the clear() above exactly two lines are expected, at indexes
    // 0 and 1.
    a.facade().Reward_For_Applovin_Rewarded_AD(game::RewardAction());
    ASSERT_EQ(a.f.logs().lines().size(), 2U);
    EXPECT_EQ(a.f.logs().lines()[0].text,
              "I have Some Reward Due to Applovin RewardedIntertial AD");
    EXPECT_THAT(a.f.logs().lines()[1].text, testing::HasSubstr("no reward action"));

    // An action whose screen has gone fails on its handle, inside the guard.
    a.f.logs().clear();
    // The action holds a handle to the screen component instead of a plain reference, so a
    // destroyed screen is noticed when the action runs.
    game::RewardAction action =
        game::rewardAction(a.object("screen").getRef<ad_test::GuardedScreen>(),
                           [&granted](ad_test::GuardedScreen&) { ++granted; });
    a.rt().destroy(a.object("screen"));
    a.f.frame();
    EXPECT_NO_THROW(a.facade().Reward_For_Applovin_Rewarded_AD(action));
    // Still 1 from the first reward: the handle failed before the body could count.
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(a.f.logs().count("missing reference"), 1);

    a.facade().Reward_For_Applovin_Rewarded_AD_Skipped();
    EXPECT_EQ(a.f.logs().count("Skipped an Applovin Rewarded AD"), 1);
}

TEST(AdManagerRewards, AnActionThatReplacesTheStoredActionRunsToItsEnd) {
    AdFixture a;
    a.loadAll();
    std::vector<int> granted;
    auto& wrapper = a.wrapper();
    // As an action that asks for the next rewarded ad does: the stored action is replaced while
    // the first one runs, and the first goes on using what it captured.
    const std::vector<int> amounts{25, 50};
    // amounts is captured by value and so lives inside the closure, while wrapper and granted are
    // references. Assigning Actionreward in the first statement could destroy that closure, and
    // the insert after it would then read freed memory.
    wrapper.Actionreward = [&wrapper, &granted, amounts] {
        wrapper.Actionreward = [] {};
        granted.insert(granted.end(), amounts.begin(), amounts.end());
    };
    // The argument is the stored member itself, so this call only works if the running action is
    // kept alive apart from wrapper.Actionreward.
    a.facade().Reward_For_Applovin_Rewarded_AD(wrapper.Actionreward);
    EXPECT_EQ(granted, (std::vector<int>{25, 50}));
}

TEST(AdManagerRewards, EachFailedRewardedAdMakesOneMoreNoVideoPopupThatClosesItself) {
    AdFixture a;
    a.loadAll();
    // With the scale at 0 no scaled time passes, so a popup timed by the scaled clock would still
    // be up after the advance below.
    a.rt().clock().setTimeScale(0.0F);
    a.facade().Reward_For_Applovin_Rewarded_AD_Failed();
    a.facade().Reward_For_Applovin_Rewarded_Intertial_AD_Failed();
    EXPECT_EQ(a.popups(), 2);

    // Unscaled time: the popups go in a paused game too.
    a.f.advance(3.1);
    EXPECT_EQ(a.popups(), 0);

    // Its button closes it at once.
    a.facade().Reward_For_Applovin_Rewarded_AD_Failed();
    // The two earlier popups are gone by now, so one OkButton is left to find. With several, the
    // last one visited would win.
    engine::Button* ok = nullptr;
    a.rt().forEachObject([&ok](engine::SceneObject& o) {
        if (o.name() == "OkButton") {
            ok = o.get<engine::Button>();
        }
    });
    ASSERT_NE(ok, nullptr);
    ok->onClick.raise();
    a.f.frame();
    EXPECT_EQ(a.popups(), 0);
}

TEST(AdManagerRewards, AMissingNoVideoResourceIsLoggedByTheGuard) {
    testing_support::TempDir assets;
    assets.write("build.json", R"({"scenes": []})");
    // Built by hand instead of with AdFixture, whose shipped assets do contain the popup. The
    // facade stands alone here, without wrapper, ids or analytics.
    testing_support::RuntimeFixture f(assets.path());
    game::registerGameKinds(f.kinds);
    auto& o = f.rt().createObject("ads");
    auto& facade = o.add<game::AdManager>();
    facade.Reward_For_Applovin_Rewarded_AD_Failed();
    EXPECT_EQ(f.logs().count("\"NoVideo\" is missing"), 1);
}

TEST(AdManagerReadiness, ConfiguredOnceOnlineWithAllThreeFlagsAndNeverBack) {
    AdFixture a;
    a.loadAll();
    // The connection is switched on the headless backend, so the cast throws if the run uses
    // another device.
    auto& device =
        dynamic_cast<engine::HeadlessDevice&>(a.rt().model<engine::DeviceServices>().backend());
    game::AdManager& facade = a.facade();
    facade.firebaseLoaded = true;
    facade.admobLoaded = true;
    a.f.frame();
    EXPECT_FALSE(facade.isConfigured) << "applovinLoaded is still false";

    facade.applovinLoaded = true;
    device.setOnline(false);
    a.f.frame();
    EXPECT_FALSE(facade.isConfigured) << "offline";

    device.setOnline(true);
    a.f.frame();
    EXPECT_TRUE(facade.isConfigured);
    // Both kinds of condition are taken away again, the connection and one flag. isConfigured must
    // hold its value, since it is set once and not recomputed downwards.
    device.setOnline(false);
    facade.firebaseLoaded = false;
    a.f.frame();
    EXPECT_TRUE(facade.isConfigured);
}

// Logs its start, standing in for the checker on the persistent set's children.
class StartProbe : public engine::Component {
public:
    void onStart() override { log().info("probe started on " + object().id()); }
};

TEST(AdManagerInstance, IsPublishedAndSurvivesLoadsWhileALaterCopyRemovesItself) {
    AdFixture a;
    // Registered before the second scene is loaded, because that scene names this kind.
    a.f.kinds.add<StartProbe>("StartProbe");
    a.loadAll();
    game::AdManager* first = &a.facade();
    EXPECT_EQ(game::AdManager::Instance(a.rt()).get(), first);
    a.setUpAds();
    // setUpAds() has already run 4.6 s; the extra second leaves time for the analytics set-up,
    // which sets firebaseLoaded.
    a.f.advance(1.0);
    ASSERT_TRUE(first->firebaseLoaded);

    // The next scene carries the persistent set again.
    Json copy = ad_test::persistentSet("ads2");
    // The probe sits on a child of the copy, so it shows whether the copy's removal comes early
    // enough to keep its children from starting too.
    copy["children"] =
        Json::array({{{"id", "checker2"}, {"components", {{{"kind", "StartProbe"}}}}}});
    a.load(Json::array({copy}), "next");
    EXPECT_EQ(game::AdManager::Instance(a.rt()).get(), first);
    // The copy has the id "ads2", so looking up "ads" can only give the first object.
    EXPECT_EQ(&a.facade(), first) << "the first facade's object survived the load";
    EXPECT_TRUE(first->firebaseLoaded);
    a.f.frames(2);
    EXPECT_EQ(a.rt().findById("ads2"), nullptr) << "the copy destroyed its own object";
    EXPECT_EQ(a.f.logs().count("an ad facade is already published"), 1);
    // Nothing on the copy started: one set of revenue handlers, one analytics set-up.
    EXPECT_EQ(
        a.network().listenerCount(engine::AdFormat::Interstitial, engine::AdEvent::RevenuePaid),
        1U);
    EXPECT_EQ(a.f.logs().count("Enabling data collection."), 1);
    EXPECT_EQ(a.f.logs().count("probe started"), 0);
}

TEST(AdManagerSetUp, AFurtherInitializedLeavesTheNetworkAloneAndLogsOneLine) {
    // Declared before the fixture so that it outlives the sink, which keeps a reference to it. The
    // sink is opened before the load so that no network call is missed.
    std::vector<std::string> trace;
    AdFixture a;
    a.rt().trace().openSink([&trace](const std::string& line) { trace.push_back(line); });
    a.loadAll();
    game::AdManager& facade = a.facade();

    facade.Initialized();
    // No time passes between the two calls, so the second one meets a set-up still in progress.
    // The third call, after 5 s, meets a finished one and logs a different line.
    facade.Initialized();
    EXPECT_EQ(a.f.logs().count("the analytics set-up is under way"), 1);
    a.f.advance(5.0);
    ASSERT_TRUE(facade.firebaseLoaded);
    facade.Initialized();
    EXPECT_EQ(a.f.logs().count("analytics is ready"), 1);
    a.f.advance(5.0);

    const auto calls = std::count_if(trace.begin(), trace.end(), [](const std::string& line) {
        return line.find("\"call\":\"initialise\"") != std::string::npos;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a.network().listenerCount(engine::AdFormat::Banner, engine::AdEvent::RevenuePaid),
              1U);
}

TEST(AdManagerSetUp, AFurtherInitializedRerunsAFailedAnalyticsSetUp) {
    engine::HeadlessOptions options = ad_test::reliableAds();
    options.analyticsUnavailable = true;
    AdFixture a(options);
    a.loadAll();
    a.setUpAds();
    a.f.advance(1.0);
    auto& analytics = a.get<game::Analytics>("ads");
    // The check has ended without success and none is running. This is the one state in which a
    // further Initialized() starts the analytics set-up again; the two tested above only log.
    ASSERT_FALSE(analytics.isFirebaseInitialized);
    ASSERT_FALSE(analytics.dependencyCheckPending());

    a.facade().Initialized();
    EXPECT_EQ(a.f.logs().count("running the analytics set-up again"), 1);
    // Time is not advanced after the call, so the new check is still waiting for its answer.
    EXPECT_TRUE(analytics.dependencyCheckPending());
}

} // namespace
