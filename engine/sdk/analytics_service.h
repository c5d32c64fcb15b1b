#pragma once
// The analytics SDK as the game sees it: a dependency check that says whether the service can run
// on this device, a data-collection switch, the user's id and properties, the session timeout,
// events with named parameters (text, integer or double), a reset of everything kept for this
// installation, and the analytics instance id. Results of asynchronous requests come back on the
// main thread. Nothing is kept until data collection is switched on: an event logged before is
// dropped. Components reach it with runtime().model<AnalyticsService>().

#include "engine/scene/runtime_internal.h"
#include "engine/sdk/sdk_callbacks.h"
#include "engine/sdk/sdk_task.h"

#include <chrono>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Whether the SDK can run here; anything but Available keeps it from running. The numbers are
// fixed: the game keeps a status as its number (7 until a check has answered).
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

// "Available", "UnavailableMissing", ...
std::string_view dependencyStatusName(DependencyStatus status);

// Integers, and not bool, which the service has no type for.
template <class T>
concept AnalyticsInteger = std::integral<T> && !std::same_as<T, bool>;

// An event parameter's value: text, a (64-bit) integer or a double. Integers of any width and
// floats convert, so `{"level", 5}` and `{"percent", 0.4f}` read as written.
class AnalyticsValue {
public:
    using Variant = std::variant<std::string, std::int64_t, double>;

    template <AnalyticsInteger T> AnalyticsValue(T v) : value_(static_cast<std::int64_t>(v)) {}
    template <std::floating_point T> AnalyticsValue(T v) : value_(static_cast<double>(v)) {}
    AnalyticsValue(std::string v) : value_(std::move(v)) {}
    AnalyticsValue(std::string_view v) : value_(std::string(v)) {}
    AnalyticsValue(const char* v) : value_(std::string(v)) {}

    const Variant& get() const { return value_; }
    // A JSON string, integer or floating-point number.
    nlohmann::ordered_json json() const;
    bool operator==(const AnalyticsValue&) const = default;

private:
    Variant value_;
};

struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
};

class AnalyticsService : public RuntimeSystem {
public:
    explicit AnalyticsService(Runtime& runtime) : runtime_(runtime) {}
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    virtual void checkDependencies(Callback<DependencyStatus> done) = 0;
    // Off when a run starts; events logged while it is off are dropped.
    virtual void setCollectionEnabled(bool enabled) = 0;
    virtual bool collectionEnabled() const = 0;
    virtual void setUserProperty(std::string_view name, std::string_view value) = 0;
    virtual void setUserId(std::string_view userId) = 0;
    // A session ends after this long without activity.
    virtual void setSessionTimeout(std::chrono::milliseconds timeout) = 0;

    virtual void logEvent(std::string_view name,
                          std::span<const AnalyticsParameter> parameters) = 0;
    void logEvent(std::string_view name) { logEvent(name, std::span<const AnalyticsParameter>()); }
    void logEvent(std::string_view name, std::string_view parameter, AnalyticsValue value);
    void logEvent(std::string_view name, std::initializer_list<AnalyticsParameter> parameters) {
        logEvent(name, std::span<const AnalyticsParameter>(parameters.begin(), parameters.size()));
    }

    // Clears the events, the user id and properties kept for this installation, and makes a new
    // instance id.
    virtual void resetAnalyticsData() = 0;
    virtual void getInstanceId(Callback<const TaskResult&, const std::string&> done) = 0;

protected:
    Runtime& runtime() const { return runtime_; }

private:
    Runtime& runtime_;
};

} // namespace engine
