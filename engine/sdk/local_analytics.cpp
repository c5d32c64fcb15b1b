/*
 * Stands in for an analytics service and a push service on the local machine. Requests that need
 * an answer trace the call, then post a lambda to deliveries_ with a due time in unscaled seconds.
 * processInput runs the due lambdas, which do the work, trace the outcome and then call back, so
 * no answer arrives unless processInput keeps being called. Logged events take no such detour:
 * logEvent settles the session and appends to the queue at once. The queue also stores the session
 * number and instance id, which is how they carry over between runs, while push topics and the
 * token live only in memory.
 */
#include "engine/sdk/local_analytics.h"

#include <algorithm>
#include <charconv>

namespace engine {

namespace {

// `digits` lowercase hexadecimal digits drawn from `random`.
std::string hexId(std::mt19937_64& random, int digits) {
    // Each digit takes one whole draw and keeps its low four bits, so a 32-digit id advances the
    // generator by 32 steps. The same seed and the same order of calls give the same ids.
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string out;
    out.reserve(static_cast<size_t>(digits));
    for (int i = 0; i < digits; ++i) {
        out += kHex[random() & 0xf];
    }
    return out;
}

// Missing, non-numeric or out-of-range text gives 0, because from_chars leaves value untouched
// when it fails. Trailing characters are ignored: "12x" gives 12.
std::int64_t parseInteger(const std::optional<std::string>& text) {
    std::int64_t value = 0;
    if (text) {
        std::from_chars(text->data(), text->data() + text->size(), value);
    }
    return value;
}

nlohmann::ordered_json parametersJson(std::span<const AnalyticsParameter> parameters) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& p : parameters) {
        // When a name occurs twice, the later value wins but keeps the place of the first.
        out[p.name] = p.value.json();
    }
    return out;
}

void writeLine(Runtime& runtime, std::string_view kind, nlohmann::ordered_json first,
               const nlohmann::ordered_json& rest) {
    // The test spares the merge when tracing is off. The keys of first lead the line and those of
    // rest follow; a key present in both takes the value from rest.
    if (runtime.trace().enabled()) {
        first.update(rest);
        runtime.trace().write(kind, first);
    }
}

bool validTopic(std::string_view topic) {
    // Accepts 1 to 900 bytes. The ranges are spelled out so that the result does not depend on the
    // locale; "news-1" passes, while "a/b" and any non-ASCII byte fail.
    return !topic.empty() && topic.size() <= 900 && std::ranges::all_of(topic, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == '~' || c == '%';
    });
}

} // namespace

// [SECTION] LocalAnalytics

LocalAnalytics::LocalAnalytics(Runtime& runtime, AnalyticsSettings settings, uint64_t seed)
    : AnalyticsService(runtime), settings_(std::move(settings)), random_(seed),
      queue_(settings_.dataDir.empty()
                 ? AnalyticsQueue::inMemory(runtime.log())
                 : AnalyticsQueue::open(settings_.dataDir / kAnalyticsQueueFile, runtime.log())) {
    // Each run is a new session; so is a return after the session timeout (touchSession).
    session_ = parseInteger(queue_->state("session")) + 1;
    // Stored at once, so the next run counts on even if this one logs nothing: a stored "4" makes
    // this session 5, and no stored value makes it 1.
    queue_->setState("session", std::to_string(session_));
    if (auto kept = queue_->state("instance_id")) {
        instanceId_ = std::move(*kept);
    } else {
        newInstanceId();
    }
    // Idle time counts from construction, so a first event that comes later than the timeout
    // already opens another session.
    lastActivity_ = now();
}

void LocalAnalytics::processInput() {
    deliveries_.runDue(now());
}

void LocalAnalytics::traceCall(std::string_view call, const nlohmann::ordered_json& fields) {
    writeLine(runtime(), "analytics", {{"call", call}}, fields);
}

void LocalAnalytics::newInstanceId() {
    instanceId_ = hexId(random_, 32);
    queue_->setState("instance_id", instanceId_);
}

void LocalAnalytics::touchSession() {
    const double timeout = std::chrono::duration<double>(sessionTimeout_).count();
    // The comparison is strict: with the default of 1800 seconds, a gap of exactly 1800 stays in
    // the session. Since lastActivity_ moves on at every call, the timeout limits the gap between
    // events, not the length of a session.
    if (now() - lastActivity_ > timeout) {
        ++session_;
        queue_->setState("session", std::to_string(session_));
    }
    lastActivity_ = now();
}

void LocalAnalytics::checkDependencies(Callback<DependencyStatus> done) {
    traceCall("check_dependencies");
    // Read at the call, so changing the settings during the wait does not alter this answer.
    const DependencyStatus status = settings_.dependencyStatus;
    deliveries_.post(now() + settings_.dependencyCheckSeconds,
                     [this, done = std::move(done), status] {
                         writeLine(runtime(), "analytics", {{"completed", "check_dependencies"}},
                                   {{"status", dependencyStatusName(status)}});
                         done(runtime(), "analytics: dependency check callback", status);
                     });
}

void LocalAnalytics::setCollectionEnabled(bool enabled) {
    traceCall("set_collection_enabled", {{"enabled", enabled}});
    // Only logEvent heeds this flag; user id, properties and session timeout can still be set
    // while it is off.
    collectionEnabled_ = enabled;
}

void LocalAnalytics::setUserProperty(std::string_view name, std::string_view value) {
    traceCall("set_user_property", {{"name", name}, {"value", value}});
    userProperties_.insert_or_assign(std::string(name), std::string(value));
}

void LocalAnalytics::setUserId(std::string_view userId) {
    traceCall("set_user_id", {{"user_id", userId}});
    userId_ = std::string(userId);
}

void LocalAnalytics::setSessionTimeout(std::chrono::milliseconds timeout) {
    traceCall("set_session_timeout", {{"seconds", std::chrono::duration<double>(timeout).count()}});
    // Applies from the next logged event, to idle time already passed: after 60 idle seconds, a
    // new timeout of 30 makes that event start a session.
    sessionTimeout_ = timeout;
}

void LocalAnalytics::logEvent(std::string_view name,
                              std::span<const AnalyticsParameter> parameters) {
    if (name.empty()) {
        runtime().log().warning("analytics: an event without a name was dropped");
        return;
    }
    // Returns before touchSession, so a dropped event neither counts as activity nor opens a
    // session.
    if (!collectionEnabled_) {
        writeLine(runtime(), "analytics", {{"event", name}}, {{"dropped", true}});
        return;
    }
    const nlohmann::ordered_json params = parametersJson(parameters);
    // Must come before the append, so that an event after a long gap is filed under the new
    // session number.
    touchSession();
    queue_->append(now(), session_, userId_, name, params);
    writeLine(runtime(), "analytics", {{"event", name}}, {{"params", params}});
}

void LocalAnalytics::resetAnalyticsData() {
    traceCall("reset_analytics_data");
    queue_->clear();
    userId_.clear();
    userProperties_.clear();
    // Comes after the clear, so the new id is stored in the emptied queue and the next run finds
    // it. The session number in memory, the timeout and the collection flag are left alone.
    newInstanceId();
}

void LocalAnalytics::getInstanceId(Callback<const TaskResult&, const std::string&> done) {
    traceCall("get_instance_id");
    deliveries_.post(now() + settings_.requestSeconds, [this, done = std::move(done)] {
        // The id as it is when the answer comes: a reset meanwhile makes a new one.
        const std::string id = instanceId_;
        writeLine(runtime(), "analytics", {{"completed", "get_instance_id"}},
                  {{"status", "completed"}, {"instance_id", id}});
        done(runtime(), "analytics: instance id callback", TaskResult::success(), id);
    });
}

// [SECTION] LocalPushService

LocalPushService::LocalPushService(Runtime& runtime, AnalyticsSettings settings, uint64_t seed,
                                   std::function<bool()> reachable)
    : PushService(runtime), settings_(std::move(settings)), random_(seed),
      reachable_(std::move(reachable)) {}

void LocalPushService::processInput() {
    deliveries_.runDue(now());
}

void LocalPushService::traceCall(std::string_view call, const nlohmann::ordered_json& fields) {
    writeLine(runtime(), "push", {{"call", call}}, fields);
}

void LocalPushService::complete(std::string_view request, const TaskResult& result,
                                nlohmann::ordered_json fields) {
    // For a topic request the fields come out as completed, topic, status and, on failure, error,
    // which names only the first error.
    fields["status"] = taskStatusName(result.status);
    if (!result.errors.empty()) {
        fields["error"] = errorName(result.errors.front().code);
    }
    writeLine(runtime(), "push", {{"completed", request}}, fields);
}

const std::string& LocalPushService::ensureToken() {
    if (token_.empty()) {
        // The token is set before listeners are told, so one that reads token() sees the new
        // value. Listeners run inside this call, hence before the callback of a getToken that
        // caused it.
        token_ = "local:" + hexId(random_, 40);
        notifyToken(token_);
    }
    return token_;
}

void LocalPushService::started() {
    if (tokenOnInit_) {
        registerTokenAtStart();
    }
}

void LocalPushService::registerTokenAtStart() {
    // At most one attempt waits at a time, so switching registration off and on again does not
    // notify listeners twice.
    if (tokenAtStartPending_) {
        return;
    }
    tokenAtStartPending_ = true;
    deliveries_.post(now() + settings_.requestSeconds, [this] {
        // Cleared first, because the retry below passes through the same guard and would otherwise
        // return without posting anything.
        tokenAtStartPending_ = false;
        // Checked again when due: switching registration off during the wait cancels the attempt
        // and also ends the retries.
        if (!tokenOnInit_) {
            return;
        }
        // Without a network the service keeps trying, as a device would once it is back.
        if (!reachable_()) {
            registerTokenAtStart();
            return;
        }
        // At every start the listeners hear of the token, a kept one as much as a new one.
        if (token_.empty()) {
            ensureToken();
        } else {
            // ensureToken notifies only when it makes a token, so a kept one is announced here;
            // either branch notifies once.
            notifyToken(token_);
        }
    });
}

void LocalPushService::setTokenRegistrationOnInitEnabled(bool enabled) {
    traceCall("set_token_registration_on_init", {{"enabled", enabled}});
    tokenOnInit_ = enabled;
    // Before the start nothing is posted, since started() reads the flag itself.
    if (enabled && hasStarted() && token_.empty()) {
        registerTokenAtStart();
    }
}

void LocalPushService::changeTopic(std::string_view request, std::string_view topic, bool subscribe,
                                   Callback<const TaskResult&> done) {
    traceCall(request, {{"topic", topic}});
    // The request and topic are copied into strings because the views may not outlive the wait.
    deliveries_.post(now() + settings_.requestSeconds, [this, request = std::string(request),
                                                        done = std::move(done), subscribe,
                                                        topic = std::string(topic)] {
        TaskResult result;
        // Tested before the network, so a bad name reports kInvalidTopic even when offline.
        // Subscribing twice, or leaving a topic never joined, changes nothing and adds no error.
        if (!validTopic(topic)) {
            result = TaskResult::fault(
                {push_error::kInvalidTopic, "\"" + topic + "\" is not a valid topic name"});
        } else if (!reachable_()) {
            result = TaskResult::fault({push_error::kServiceUnavailable, "no network"});
        } else if (subscribe) {
            topics_.insert(topic);
        } else {
            topics_.erase(topic);
        }
        complete(request, result, {{"topic", topic}});
        done(runtime(), "push service: " + request + " callback", result);
    });
}

void LocalPushService::subscribe(std::string_view topic, Callback<const TaskResult&> done) {
    changeTopic("subscribe", topic, true, std::move(done));
}

void LocalPushService::unsubscribe(std::string_view topic, Callback<const TaskResult&> done) {
    changeTopic("unsubscribe", topic, false, std::move(done));
}

void LocalPushService::requestPermission(Callback<const TaskResult&> done) {
    traceCall("request_permission");
    deliveries_.post(now() + settings_.requestSeconds, [this, done = std::move(done)] {
        permissionRequested_ = true;
        complete("request_permission", TaskResult::success());
        done(runtime(), "push service: permission callback", TaskResult::success());
    });
}

void LocalPushService::getToken(Callback<const TaskResult&, const std::string&> done) {
    traceCall("get_token");
    deliveries_.post(now() + settings_.requestSeconds, [this, done = std::move(done)] {
        // The network is asked when the answer is due, not at the call. Without it the request
        // fails with an empty string, even if a token is already held.
        if (!reachable_()) {
            const TaskResult result =
                TaskResult::fault({push_error::kServiceUnavailable, "no network"});
            complete("get_token", result);
            done(runtime(), "push service: token callback", result, std::string());
            return;
        }
        const std::string token = ensureToken();
        complete("get_token", TaskResult::success());
        done(runtime(), "push service: token callback", TaskResult::success(), token);
    });
}

void LocalPushService::deleteToken(Callback<const TaskResult&> done) {
    traceCall("delete_token");
    deliveries_.post(now() + settings_.requestSeconds, [this, done = std::move(done)] {
        TaskResult result;
        if (reachable_()) {
            // Listeners are not told of the removal; they hear again when ensureToken draws a new
            // token. Offline, the old one stays.
            token_.clear();
        } else {
            result = TaskResult::fault({push_error::kServiceUnavailable, "no network"});
        }
        complete("delete_token", result);
        done(runtime(), "push service: delete token callback", result);
    });
}

void LocalPushService::receive(PushMessage message) {
    // Due immediately, yet posted, so listeners run from processInput and not inside the caller of
    // receive.
    deliveries_.post(now(), [this, message = std::move(message)] { notifyMessage(message); });
}

} // namespace engine
