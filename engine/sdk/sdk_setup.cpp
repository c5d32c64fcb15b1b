#include "engine/sdk/sdk_setup.h"

#include "engine/scene/runtime.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_ad_overlay.h"
#include "engine/sdk/local_analytics.h"
#include "engine/services/device_services.h"
#include "engine/ui/ui_model.h"

namespace engine {

namespace {

// The ad network's fills, picks and revenues come from the runtime's generator, as the game's own
// draws do, so a replay's count of draws covers them. The analytics and push services draw only
// identifiers, each from a generator of its own seeded from the run's seed, so that what they
// draw never shifts play.
constexpr uint64_t kAnalyticsStream = 0x616e616c79ULL;
constexpr uint64_t kPushStream = 0x70757368ULL;

// The device is looked up on each call, so the services may be installed in either order and a
// later network change is seen. Until a DeviceServices model exists, the offline option decides.
// The runtime is captured by reference and must outlive the returned function.
std::function<bool()> reachability(Runtime& runtime, bool offline) {
    return [&runtime, offline] {
        auto* device = runtime.findModel<DeviceServices>();
        return device != nullptr ? device->networkReachable() : !offline;
    };
}

} // namespace

void installLocalAdNetwork(Runtime& runtime, const SdkOptions& options) {
    AdNetworkSettings settings = loadAdSettings(runtime.config().assetsDir, runtime.log());
    if (const std::string problem = options.ads.problem(); !problem.empty()) {
        runtime.log().error(problem + "; the ad network keeps the settings of ads.json");
    } else {
        options.ads.applyTo(settings);
    }
    auto network = std::make_unique<LocalAdNetwork>(runtime, std::move(settings),
                                                    reachability(runtime, options.offline));
    // The ads lie over the UI, which answers for them to input and the window.
    if (auto* ui = runtime.findModel<UiModel>()) {
        ui->addOverlay(std::make_unique<LocalAdOverlay>(runtime, *network));
    }
    runtime.addModel<AdNetwork>(std::move(network));
}

void installLocalAnalytics(Runtime& runtime, const SdkOptions& options) {
    AnalyticsSettings settings;
    settings.dataDir = options.dataDir;
    if (options.analyticsUnavailable) {
        settings.dependencyStatus = DependencyStatus::UnavailableMissing;
    }
    runtime.addModel<AnalyticsService>(std::make_unique<LocalAnalytics>(
        runtime, settings, runtime.config().seed ^ kAnalyticsStream));
    runtime.addModel<PushService>(
        std::make_unique<LocalPushService>(runtime, settings, runtime.config().seed ^ kPushStream,
                                           reachability(runtime, options.offline)));
}

} // namespace engine
