#pragma once
// The SDKs' part of engine/setup: the local ad network, analytics service and push service, set
// up from the assets, the data directory, the run's seed and the headless options. Their network
// is the device's (DeviceServices' reachability, so a test or an input script can cut it). The ad
// network's ads are registered with the UI model, when one is installed, as an overlay.

namespace engine {

class Runtime;
struct HeadlessOptions;

void installLocalAdNetwork(Runtime& runtime, const HeadlessOptions& options);
void installLocalAnalytics(Runtime& runtime, const HeadlessOptions& options);

} // namespace engine
