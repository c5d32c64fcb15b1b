#pragma once
// The SDKs' part of engine/setup: the local ad network, analytics service and push service, set
// up from the assets, the data directory, the run's seed and the headless options. Their network
// is the device's (DeviceServices' reachability, so a test or an input script can cut it). The ad
// network's ads are registered with the UI model, when one is installed, as an overlay.

#include "engine/sdk/ad_settings.h"
#include "engine/services/services_setup.h"

namespace engine {

class Runtime;

// The SDKs run on the device's network and keep their queues in its data directory.
struct SdkOptions : DeviceOptions {
    // Overrides of the ad network's settings in assets/ads.json.
    AdNetworkOverrides ads;
    // The analytics SDK's dependency check answers that the device lacks what it needs.
    bool analyticsUnavailable = false;
};

void installLocalAdNetwork(Runtime& runtime, const SdkOptions& options);
void installLocalAnalytics(Runtime& runtime, const SdkOptions& options);

} // namespace engine
