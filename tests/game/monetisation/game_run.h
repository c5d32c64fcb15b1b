#pragma once
// A headless run of the game for the monetisation and front-end tests: the game's kinds, the
// shipped assets (or a test's own), a settings store and a data directory of the run's own, and
// the trace kept as parsed lines.

#include "engine/core/log.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_analytics.h"
#include "engine/services/device_services.h"
#include "engine/services/headless_device.h"
#include "engine/store/settings_store.h"
#include "game/kinds.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/Analytics.h"
#include "tests/support/runtime_fixture.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace game_testing {

inline std::filesystem::path shippedAssets() {
    return CONVOY_ASSETS;
}

class GameRun {
public:
    // `dataDir` holds the settings store, the device id and the analytics queue; runs given the
    // same one follow each other as two starts of the game on one device.
    explicit GameRun(const std::filesystem::path& dataDir, engine::HeadlessOptions options = {},
                     std::filesystem::path assetsDir = shippedAssets())
        : fx_(std::move(assetsDir), withDataDir(options, dataDir)) {
        game::registerGameKinds(fx_.kinds);
        storeLog_.setEcho(false);
        store_ = engine::SettingsStore::open(dataDir / "settings.db", storeLog_);
        fx_.rt().setStore(store_.get());
        fx_.rt().trace().openSink(
            [this](const std::string& line) { trace_.push_back(nlohmann::json::parse(line)); });
    }
    ~GameRun() { fx_.reset(); }

    engine::Runtime& rt() { return fx_.rt(); }
    engine::LogCapture& logs() { return fx_.logs(); }
    engine::SettingsStore& store() { return *store_; }
    void frame() { fx_.frame(); }
    void frames(int n) { fx_.frames(n); }
    void advance(double seconds) { fx_.advance(seconds); }

    engine::LocalAnalytics& analytics() {
        return dynamic_cast<engine::LocalAnalytics&>(rt().model<engine::AnalyticsService>());
    }
    engine::LocalPushService& push() {
        return dynamic_cast<engine::LocalPushService&>(rt().model<engine::PushService>());
    }
    void setOnline(bool online) {
        dynamic_cast<engine::HeadlessDevice&>(rt().model<engine::DeviceServices>().backend())
            .setOnline(online);
    }
    game::AdManager* facade() { return game::AdManager::Instance(rt()).get(); }

    // Names of the events in the analytics queue, oldest first.
    std::vector<std::string> queued() {
        std::vector<std::string> names;
        for (const engine::QueuedEvent& e : analytics().queue().events()) {
            names.push_back(e.name);
        }
        return names;
    }

    // The trace lines of `kind` that carry `key` equal to `value`.
    int countTraced(std::string_view kind, std::string_view key, std::string_view value) const {
        int n = 0;
        for (const auto& line : trace_) {
            n += line["kind"] == kind && line.contains(key) && line[std::string(key)] == value;
        }
        return n;
    }
    int countTraced(std::string_view kind) const {
        int n = 0;
        for (const auto& line : trace_) {
            n += line["kind"] == kind;
        }
        return n;
    }

private:
    static engine::HeadlessOptions withDataDir(engine::HeadlessOptions options,
                                               const std::filesystem::path& dataDir) {
        options.dataDir = dataDir;
        return options;
    }

    // The store outlives the runtime that points to it; the fixture resets the runtime first.
    engine::Log storeLog_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::vector<nlohmann::json> trace_;
    testing_support::RuntimeFixture fx_;
};

} // namespace game_testing
