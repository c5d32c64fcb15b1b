// The consent gate: before the player's consent is stored, no operation of the ad and analytics
// components, called as a button or a scene event would call it, reaches the ad network, the
// analytics service or the push service; with consent, the ad wrapper still drops requests until
// its set-up has started. Each kind of dropped request is logged once.

#include "tests/game/monetisation/ad_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using ad_test::AdFixture;
using ad_test::Consent;
using ad_test::Json;
using testing::IsEmpty;

namespace {

// The persistent set, both call-point screens, and the template screens' ad and analytics parts.
void loadEverything(AdFixture& a) {
    a.keepTrace();
    Json objects = ad_test::screens();
    objects.insert(objects.begin(), ad_test::persistentSet("ads"));
    objects.push_back({{"id", "toolkit"},
                       {"name", "ToolKitAds"},
                       {"components", {{{"kind", "ToolKit_Ads_Calling"}}}}});
    objects.push_back(
        {{"id", "screenEvents"},
         {"name", "ScreenEvents"},
         {"components",
          {{{"kind", "ToolKit_Firebase_Events"}, {"FirebaseEvents", "MenuScreen"}}}}});
    a.load(std::move(objects));
}

// An argument of each operand's type; `n` for the numbers, so that ids 0 and 1 are both asked.
std::vector<engine::Value> argumentsFor(const engine::OperationDesc& op, double n) {
    std::vector<engine::Value> args;
    for (const engine::TypeDesc& type : op.args) {
        switch (type.kind) {
        case engine::ValueKind::String:
            args.emplace_back(std::string("text"));
            break;
        case engine::ValueKind::Bool:
            args.emplace_back(true);
            break;
        default:
            args.emplace_back(n);
            break;
        }
    }
    return args;
}

// Every operation the kind describes, on `component`, called once with 0 and once with 1.
void callEveryOperation(engine::Component& component) {
    for (const double n : {0.0, 1.0}) {
        for (const engine::OperationDesc& op : component.kind()->operations) {
            op.invoke(component, argumentsFor(op, n));
        }
    }
}

// The trace lines that reached a service: ad-network calls and notices, analytics calls and
// events that were not dropped, push calls.
std::vector<std::string> reachedAService(const AdFixture& a) {
    std::vector<std::string> reached;
    for (const char* kind : {"ad", "push", "analytics"}) {
        for (const Json& line : a.traced(kind)) {
            if (!line.value("dropped", false)) {
                reached.push_back(line.dump());
            }
        }
    }
    return reached;
}

} // namespace

TEST(ConsentGate, NoOperationReachesAnySdkBeforeConsent) {
    AdFixture a(ad_test::reliableAds(), Consent::NotGiven);
    loadEverything(a);
    for (const char* id : {"ads", "screen", "menu", "toolkit"}) {
        for (const auto& component : a.object(id).components()) {
            callEveryOperation(*component);
        }
    }
    a.object("screenEvents").setActive(false);
    a.object("screenEvents").setActive(true);
    a.f.advance(20.0);

    EXPECT_THAT(reachedAService(a), IsEmpty()) << a.logText();
    EXPECT_EQ(a.f.logs().count("AdManager: Initialized dropped: no privacy consent is stored"), 1);
    // Each kind of request leaves one line, however often and by whichever way it was asked.
    for (const char* request :
         {"Onstart", "wait", "Show_MainMenu_BannerAd", "Hide_GamePlay_BannerAd",
          "ShowIntertitialAd", "ShowMRECAd", "HideMRECAd", "ShowAppOpenAd", "LoadInterstitial",
          "InitializeAppOpenAds"}) {
        EXPECT_EQ(a.f.logs().count(std::string("VantorAdManager: ") + request + " dropped"), 1)
            << request;
    }
    for (const char* request : {"InIt", "InitializeFirebase", "AnalyticsLogin", "Subscribe",
                                "GetToken", "ResetAnalyticsData", "ToggleTokenOnInit"}) {
        EXPECT_EQ(a.f.logs().count(std::string("Analytics: ") + request + " dropped"), 1)
            << request;
    }
    EXPECT_FALSE(a.wrapper().setUpStarted());
    EXPECT_FALSE(a.facade().networkSetUpStarted());
}

TEST(ConsentGate, RequestsPassOnlyOnceConsentIsStoredAndTheSetUpHasStarted) {
    AdFixture a(ad_test::reliableAds(), Consent::NotGiven);
    a.keepTrace();
    a.loadAll();
    a.facade().Initialized();
    a.f.advance(5.0);
    EXPECT_THAT(reachedAService(a), IsEmpty()) << "no consent: no set-up";

    // Consent, but no set-up yet: the wrapper still drops what the screens ask for.
    a.settings().setInt("PrivacyPolicy", 1);
    a.screen().Applovin_Show_GamePlay_Banner_Ad();
    a.screen().Applovin_Show_MREC_Ad();
    a.screen().Applovin_Show_Rewarded_Ad([] {});
    a.f.advance(1.0);
    EXPECT_THAT(reachedAService(a), IsEmpty());
    EXPECT_EQ(a.f.logs().count("Show_GamePlay_BannerAd dropped: the ad set-up has not started"), 1);
    EXPECT_EQ(a.f.logs().count("ShowRewardedAd dropped: the ad set-up has not started"), 1);

    a.setUpAds();
    ASSERT_TRUE(a.wrapper().setUpStarted());
    ASSERT_FALSE(a.traced("ad").empty());
    EXPECT_EQ(a.traced("ad").front().value("call", ""), "set_sdk_key") << "the set-up goes first";
    a.screen().Applovin_Show_GamePlay_Banner_Ad();
    a.screen().Applovin_Show_MREC_Ad();
    EXPECT_TRUE(a.gameplayBannerVisible());
    EXPECT_TRUE(a.mrecVisible());
    EXPECT_TRUE(a.facade().VantorAnalytics->firebaseInitialized);
}
