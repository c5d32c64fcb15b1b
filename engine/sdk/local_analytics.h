#pragma once
// An analytics service and a push-message service that run on the machine and behave, from the
// game's side, like the real ones. Events go to the local queue in the data directory
// (AnalyticsQueue); requests answer after short waits of unscaled time, delivered in processInput
// (see Deliveries); ids and tokens are drawn from generators seeded from the run's seed.
//
// Trace lines: every call {"kind":"analytics","call":...}; every logged event
// {"kind":"analytics","event":NAME,"params":{...}}, or {"kind":"analytics","event":NAME,
// "dropped":true} while data collection is off; every answer {"kind":"analytics","completed":...}.
// The push service writes the same with "kind":"push".

#include "engine/sdk/analytics_queue.h"
#include "engine/sdk/analytics_service.h"
#include "engine/sdk/deliveries.h"
#include "engine/sdk/push_service.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace engine {

struct AnalyticsSettings {
    // Where analytics.db is kept; empty: the queue lives in memory.
    std::filesystem::path dataDir;
    // What the dependency check answers; anything but Available stands for a device that lacks
    // what the SDK needs.
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    // Unscaled seconds until the dependency check answers.
    double dependencyCheckSeconds = 0.2;
    // Unscaled seconds until any other request answers.
    double requestSeconds = 0.25;
};

class LocalAnalytics : public AnalyticsService {
public:
    using AnalyticsService::logEvent;

    LocalAnalytics(Runtime& runtime, AnalyticsSettings settings, uint64_t seed);

    void checkDependencies(Callback<DependencyStatus> done) override;
    void setCollectionEnabled(bool enabled) override;
    bool collectionEnabled() const override { return collectionEnabled_; }
    void setUserProperty(std::string_view name, std::string_view value) override;
    void setUserId(std::string_view userId) override;
    void setSessionTimeout(std::chrono::milliseconds timeout) override;
    void logEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;
    void resetAnalyticsData() override;
    void getInstanceId(Callback<const TaskResult&, const std::string&> done) override;

    void processInput() override;

    // [SECTION] State, for tests and tools
    AnalyticsSettings& settings() { return settings_; }
    const std::string& userId() const { return userId_; }
    const std::map<std::string, std::string, std::less<>>& userProperties() const {
        return userProperties_;
    }
    std::chrono::milliseconds sessionTimeout() const { return sessionTimeout_; }
    std::int64_t session() const { return session_; }
    const std::string& instanceId() const { return instanceId_; }
    AnalyticsQueue& queue() { return *queue_; }

private:
    double now() const { return runtime().clock().realTime(); }
    void traceCall(std::string_view call,
                   const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    void newInstanceId();
    // Starts a new session when the last activity is longer ago than the timeout.
    void touchSession();

    AnalyticsSettings settings_;
    std::mt19937_64 random_;
    std::unique_ptr<AnalyticsQueue> queue_;
    Deliveries deliveries_;
    bool collectionEnabled_ = false;
    std::string userId_;
    std::map<std::string, std::string, std::less<>> userProperties_;
    // The service's own default: 30 minutes.
    std::chrono::milliseconds sessionTimeout_ = std::chrono::minutes(30);
    std::int64_t session_ = 0;
    double lastActivity_ = 0.0;
    std::string instanceId_;
};

class LocalPushService : public PushService {
public:
    LocalPushService(Runtime& runtime, AnalyticsSettings settings, uint64_t seed,
                     std::function<bool()> reachable);

    void subscribe(std::string_view topic, Callback<const TaskResult&> done) override;
    void unsubscribe(std::string_view topic, Callback<const TaskResult&> done) override;
    void requestPermission(Callback<const TaskResult&> done) override;
    void getToken(Callback<const TaskResult&, const std::string&> done) override;
    void deleteToken(Callback<const TaskResult&> done) override;
    bool tokenRegistrationOnInitEnabled() const override { return tokenOnInit_; }
    void setTokenRegistrationOnInitEnabled(bool enabled) override;

    void processInput() override;

    // [SECTION] The local service's own controls and state, for tests and tools
    // A message arrives; listeners hear of it at the next delivery.
    void receive(PushMessage message);
    const std::set<std::string, std::less<>>& topics() const { return topics_; }
    // Empty when there is none.
    const std::string& token() const { return token_; }
    bool permissionRequested() const { return permissionRequested_; }

protected:
    void started() override;

private:
    double now() const { return runtime().clock().realTime(); }
    void traceCall(std::string_view call,
                   const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    void complete(std::string_view request, const TaskResult& result,
                  nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    // Gets a token when there is none (telling the token listeners) and returns it.
    const std::string& ensureToken();
    void registerTokenAtStart();
    void changeTopic(std::string_view request, std::string_view topic, bool subscribe,
                     Callback<const TaskResult&> done);

    AnalyticsSettings settings_;
    std::mt19937_64 random_;
    std::function<bool()> reachable_;
    Deliveries deliveries_;
    std::set<std::string, std::less<>> topics_;
    std::string token_;
    bool tokenOnInit_ = true;
    bool tokenAtStartPending_ = false;
    bool permissionRequested_ = false;
};

} // namespace engine
