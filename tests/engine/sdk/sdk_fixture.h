#pragma once
// A headless run for the SDK tests: a runtime with the engine's models and a chosen seed, frames
// of 1/60 s, the log captured, and the trace kept as parsed lines.

#include "engine/core/log.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_analytics.h"
#include "engine/services/device_services.h"
#include "engine/services/headless_device.h"
#include "engine/setup.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sdk_testing {

class SdkRun {
public:
    explicit SdkRun(uint64_t seed = 1, engine::HeadlessOptions options = {},
                    std::filesystem::path assetsDir = {}) {
        engine::registerEngineKinds(kinds_);
        runtime_ =
            std::make_unique<engine::Runtime>(kinds_, engine::RuntimeConfig{assetsDir, seed});
        runtime_->log().setEcho(false);
        logs_ = std::make_unique<engine::LogCapture>(runtime_->log());
        runtime_->trace().openSink(
            [this](const std::string& line) { trace_.push_back(nlohmann::json::parse(line)); });
        engine::installHeadlessModels(*runtime_, options);
        platform_ = std::make_unique<engine::HeadlessPlatform>(*runtime_);
    }

    engine::Runtime& rt() { return *runtime_; }
    engine::LogCapture& logs() { return *logs_; }
    engine::LocalAdNetwork& ads() {
        return dynamic_cast<engine::LocalAdNetwork&>(rt().model<engine::AdNetwork>());
    }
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
    double now() const { return runtime_->clock().realTime(); }

    void frame() { platform_->runFrame(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    // Whole frames covering `seconds` of unscaled time.
    void advance(double seconds) { platform_->advance(seconds); }

    // The trace lines of `kind`, in order.
    std::vector<nlohmann::json> traced(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& line : trace_) {
            if (line["kind"] == kind) {
                out.push_back(line);
            }
        }
        return out;
    }

private:
    // In this order: the runtime writes its trace and reads its kinds until it is gone.
    engine::KindRegistry kinds_;
    std::vector<nlohmann::json> trace_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::LogCapture> logs_;
    std::unique_ptr<engine::HeadlessPlatform> platform_;
};

} // namespace sdk_testing
