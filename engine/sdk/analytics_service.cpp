/*
 * Holds the parts of the analytics service that need no particular implementation: status names,
 * values as JSON, and the one-parameter logEvent, which forwards to the virtual overload.
 */
#include "engine/sdk/analytics_service.h"

#include <array>

namespace engine {

std::string_view dependencyStatusName(DependencyStatus status) {
    // In the order of the enum's numbers; at() throws for one outside 0 to 7.
    constexpr std::array<std::string_view, 8> names = {
        "Available",           "UnavailableDisabled",   "UnavailableInvalid",
        "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdateRequired",
        "UnavailableUpdating", "UnavailableOther"};
    return names.at(static_cast<size_t>(status));
}

nlohmann::ordered_json AnalyticsValue::json() const {
    return std::visit([](const auto& v) { return nlohmann::ordered_json(v); }, value_);
}

void AnalyticsService::logEvent(std::string_view name, std::string_view parameter,
                                AnalyticsValue value) {
    const AnalyticsParameter one{std::string(parameter), std::move(value)};
    // The span points at the local `one`, so an implementation must copy what it keeps.
    logEvent(name, std::span<const AnalyticsParameter>(&one, 1));
}

} // namespace engine
