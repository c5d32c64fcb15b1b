#pragma once
// The analytics SDK's push-message service as the game sees it: notifications of a received
// message and of a new registration token, topic subscriptions, the notification permission, the
// registration token, and whether a token is registered as the service starts. The service starts
// when the first listener registers; results of requests come back on the main thread, and
// notifications reach listeners there. Components reach it with runtime().model<PushService>().

#include "engine/scene/runtime_internal.h"
#include "engine/sdk/sdk_callbacks.h"
#include "engine/sdk/sdk_task.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct PushNotification {
    std::string title;
    std::string body;
    std::string androidChannelId;
};

struct PushMessage {
    std::string messageId;
    // The sender: "/topics/NAME" for a message to a topic.
    std::string from;
    std::string link;
    // What the system shows, when the message carries it.
    std::optional<PushNotification> notification;
    std::vector<std::pair<std::string, std::string>> data;
};

// Error codes of the push service's faulted results.
namespace push_error {
inline constexpr int kUnknown = 1;
inline constexpr int kInvalidTopic = 2;
inline constexpr int kServiceUnavailable = 3;
} // namespace push_error

class PushService : public RuntimeSystem {
public:
    explicit PushService(Runtime& runtime) : runtime_(runtime) {}
    PushService(const PushService&) = delete;
    PushService& operator=(const PushService&) = delete;

    ListenerToken onMessageReceived(Callback<const PushMessage&> listener);
    ListenerToken onTokenReceived(Callback<const std::string&> listener);
    // Harmless for a token already removed.
    void off(ListenerToken token);

    // A topic name is 1 to 900 of A-Z a-z 0-9 - _ . ~ %; any other faults with kInvalidTopic.
    virtual void subscribe(std::string_view topic, Callback<const TaskResult&> done) = 0;
    virtual void unsubscribe(std::string_view topic, Callback<const TaskResult&> done) = 0;
    virtual void requestPermission(Callback<const TaskResult&> done) = 0;
    // Makes a token when there is none, which also reaches the token listeners.
    virtual void getToken(Callback<const TaskResult&, const std::string&> done) = 0;
    virtual void deleteToken(Callback<const TaskResult&> done) = 0;
    virtual bool tokenRegistrationOnInitEnabled() const = 0;
    virtual void setTokenRegistrationOnInitEnabled(bool enabled) = 0;

    // The service's name for an error code: "InvalidTopic", "ServiceUnavailable", ... ("Unknown"
    // for a code it does not know).
    static std::string_view errorName(int code);

protected:
    // Once, when the first listener registers.
    virtual void started() {}
    bool hasStarted() const { return started_; }
    // Writes the notification to the trace ({"kind":"push","event":...}) and calls listeners.
    void notifyMessage(const PushMessage& message);
    void notifyToken(const std::string& token);
    Runtime& runtime() const { return runtime_; }

private:
    enum class Channel { Message, Token };
    void registered();

    Runtime& runtime_;
    ListenerList<Channel, const PushMessage&> messageListeners_;
    ListenerList<Channel, const std::string&> tokenListeners_;
    uint64_t nextToken_ = 1;
    bool started_ = false;
};

} // namespace engine
