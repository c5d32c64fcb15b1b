#pragma once
// A headless run with the shipped assets (ads.json's ids, the "NoVideo" popup), a persistent ad
// set (facade, wrapper, ids, analytics) and two screens carrying the ad call points, built from a
// scene written in the test. The local ad network fills every load and never fails a display
// unless a test says otherwise. The player has given consent unless the test says otherwise.

#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_analytics.h"
#include "engine/store/settings_store.h"
#include "game/kinds.h"
#include "game/monetisation/AdCallPoints.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/Analytics.h"
#include "game/monetisation/Ids.h"
#include "game/monetisation/VantorAdManager.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ad_test {

using Json = nlohmann::ordered_json;

// A screen with the default choices: id 0 hides the medium rectangle, both guards, rewarded ads.
class GuardedScreen : public game::AdCallPoints {
public:
    engine::Ref<engine::SceneObject> AdWAitPanel;
    using AdCallPoints::Applovin_Show_Rewarded_Ad;

private:
    engine::Ref<engine::SceneObject>& adWaitPanel() override { return AdWAitPanel; }
};

// A screen whose id 0 shows the main-menu banner and whose app-open request has no own guard.
class BannerScreen : public game::AdCallPoints {
public:
    engine::Ref<engine::SceneObject> AdIsLoading;
    BannerScreen()
        : AdCallPoints({.idZeroFollowUp = game::AdIdZeroFollowUp::ShowMainMenuBanner,
                        .guardAppOpen = false}) {}

private:
    engine::Ref<engine::SceneObject>& adWaitPanel() override { return AdIsLoading; }
};

inline Json persistentSet(const std::string& id) {
    const std::string ref = "#" + id + ":";
    return {{"id", id},
            {"name", "AdManager"},
            {"components",
             {{{"kind", "AdManager"},
               {"VantorAdManager", ref + "VantorAdManager"},
               {"VantorAnalytics", ref + "Analytics"},
               {"ApplovinBannerPositions", "BottomCenter"},
               {"ApplovinMRECPositions", "Centered"}},
              {{"kind", "VantorAdManager"},
               {"Ids", ref + "Ids"},
               {"AdManager", ref + "AdManager"},
               {"Analytics", ref + "Analytics"}},
              {{"kind", "Ids"}, {"Applovin_Max_SDKKey", "test-key"}},
              {{"kind", "Analytics"}}}}};
}

inline Json screens() {
    return Json::array({
        {{"id", "panel"}, {"name", "WaitPanel"}, {"active", false}},
        {{"id", "loading"}, {"name", "Loading"}, {"active", false}},
        {{"id", "screen"},
         {"name", "Screen"},
         {"components", {{{"kind", "GuardedScreen"}, {"AdWAitPanel", "#panel"}}}}},
        {{"id", "menu"},
         {"name", "Menu"},
         {"components", {{{"kind", "BannerScreen"}, {"AdIsLoading", "#loading"}}}}},
    });
}

inline engine::HeadlessOptions reliableAds() {
    engine::HeadlessOptions options;
    options.ads.fillRate = 1.0;
    options.ads.displayFailureRate = 0.0;
    return options;
}

enum class Consent { Given, NotGiven };

class AdFixture {
public:
    explicit AdFixture(engine::HeadlessOptions options = reliableAds(),
                       Consent consent = Consent::Given)
        : consent_(consent), f(CONVOY_ASSETS, std::move(options)) {
        game::registerGameKinds(f.kinds);
        game::addAdCallPoints(f.kinds.add<GuardedScreen>("GuardedScreen")
                                  .field("AdWAitPanel", &GuardedScreen::AdWAitPanel));
        game::addAdCallPoints(f.kinds.add<BannerScreen>("BannerScreen")
                                  .field("AdIsLoading", &BannerScreen::AdIsLoading));
    }

    // Loads a scene of these root objects at once; fails the test when it has errors.
    void load(Json objects, const std::string& name = "scene") {
        attachStore();
        const auto file = dir.write(name + ".json", Json{{"objects", std::move(objects)}}.dump(2));
        ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadFileNow(file)) << logText();
    }
    // The persistent set and both screens.
    void loadAll() {
        Json objects = screens();
        objects.insert(objects.begin(), persistentSet("ads"));
        load(std::move(objects));
    }

    engine::Runtime& rt() { return f.rt(); }
    engine::SceneObject& object(const std::string& id) {
        engine::SceneObject* o = rt().findById(id);
        if (o == nullptr) {
            throw std::logic_error("no object " + id);
        }
        return *o;
    }
    template <class T> T& get(const std::string& id) { return *object(id).get<T>(); }
    game::AdManager& facade() { return get<game::AdManager>("ads"); }
    game::VantorAdManager& wrapper() { return get<game::VantorAdManager>("ads"); }
    game::Ids& ids() { return get<game::Ids>("ads"); }
    GuardedScreen& screen() { return get<GuardedScreen>("screen"); }
    BannerScreen& menu() { return get<BannerScreen>("menu"); }
    engine::LocalAdNetwork& network() {
        return dynamic_cast<engine::LocalAdNetwork&>(rt().model<engine::AdNetwork>());
    }
    engine::LocalAnalytics& analytics() {
        return dynamic_cast<engine::LocalAnalytics&>(rt().model<engine::AnalyticsService>());
    }

    // Runs the facade's set-up and waits until the SDK is initialised and the first interstitial,
    // rewarded and app-open ads have loaded.
    void setUpAds() {
        facade().Initialized();
        f.advance(2.5 + 1.0 + 1.0 + 0.1);
    }
    bool ready(engine::AdFormat format, const std::string& id) {
        return network().isReady(format, id);
    }
    bool visible(engine::AdFormat format, const std::string& id) {
        const engine::AdUnitState* unit = network().find(format, id);
        return unit != nullptr && unit->visible;
    }
    bool mainMenuBannerVisible() {
        return visible(engine::AdFormat::Banner, ids().Applovin_MainMenu_Banner_adUnitId);
    }
    bool gameplayBannerVisible() {
        return visible(engine::AdFormat::Banner, ids().Applovin_GamePlay_Banner_adUnitId);
    }
    bool mrecVisible() {
        return visible(engine::AdFormat::MediumRectangle, ids().Applovin_Mrec_adUnitId);
    }
    // The unit id of the full-screen ad that is up, or "".
    std::string showing() {
        const engine::AdUnitState* unit = network().showingAd();
        return unit != nullptr ? unit->adUnitId : "";
    }
    int popups() {
        int count = 0;
        rt().forEachObject([&count](engine::SceneObject& o) {
            count += o.name() == "NoVideoPopup" && !o.destroyRequested() ? 1 : 0;
        });
        return count;
    }
    std::string logText() {
        std::string text;
        for (const auto& line : f.logs().lines()) {
            text += line.text + "\n";
        }
        return text;
    }

    // Keeps the trace as parsed lines, for traced(); instead of a sink of the test's own.
    void keepTrace() {
        rt().trace().openSink(
            [this](const std::string& line) { trace_.push_back(Json::parse(line)); });
    }
    // The kept trace lines of `kind`, oldest first.
    std::vector<Json> traced(std::string_view kind) const {
        std::vector<Json> lines;
        for (const Json& line : trace_) {
            if (line["kind"] == kind) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // The settings store, there once the first scene has loaded.
    engine::SettingsStore& settings() { return *store_; }

    testing_support::TempDir dir;

private:
    // Once, when the first scene loads, so that a test can describe kinds of its own before.
    void attachStore() {
        if (store_) {
            return;
        }
        storeLog_.setEcho(false);
        store_ = engine::SettingsStore::inMemory(storeLog_);
        if (consent_ == Consent::Given) {
            store_->setInt("PrivacyPolicy", 1);
        }
        rt().setStore(store_.get());
    }

    Consent consent_;
    // These outlive the runtime that writes to them: the fixture below goes first.
    engine::Log storeLog_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::vector<Json> trace_;

public:
    testing_support::RuntimeFixture f;
};

} // namespace ad_test
