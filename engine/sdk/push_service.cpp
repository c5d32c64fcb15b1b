/*
 * Keeps two listener lists, one for received messages and one for registration tokens, and hands
 * each notification to the matching list. Registration on either list goes through registered(),
 * which runs the started() hook a single time. notifyMessage() and notifyToken() write the trace
 * line, when tracing is on, before they call listeners, so the trace shows the event ahead of what
 * a listener does.
 */
#include "engine/sdk/push_service.h"

namespace engine {

ListenerToken PushService::onMessageReceived(Callback<const PushMessage&> listener) {
    const ListenerToken token =
        messageListeners_.add(nextToken_++, Channel::Message, std::move(listener));
    // The listener is stored before started() can run, so a notification sent from inside that
    // hook already reaches it.
    registered();
    return token;
}

ListenerToken PushService::onTokenReceived(Callback<const std::string&> listener) {
    const ListenerToken token =
        tokenListeners_.add(nextToken_++, Channel::Token, std::move(listener));
    registered();
    return token;
}

void PushService::off(ListenerToken token) {
    // Both lists take their ids from nextToken_, so an id is in at most one of them.
    if (!messageListeners_.remove(token)) {
        tokenListeners_.remove(token);
    }
}

void PushService::registered() {
    if (!started_) {
        // Set before the hook, so a listener registered from inside started() does not start the
        // service again.
        started_ = true;
        started();
    }
}

std::string_view PushService::errorName(int code) {
    switch (code) {
    case 0:
        return "None";
    case push_error::kInvalidTopic:
        return "InvalidTopic";
    case push_error::kServiceUnavailable:
        return "ServiceUnavailable";
    default:
        return "Unknown";
    }
}

void PushService::notifyMessage(const PushMessage& message) {
    if (runtime_.trace().enabled()) {
        // As an object, a key repeated in the message's pairs keeps its last value in the trace,
        // while listeners still get every pair.
        nlohmann::ordered_json data = nlohmann::ordered_json::object();
        for (const auto& [key, value] : message.data) {
            data[key] = value;
        }
        nlohmann::ordered_json line = {{"event", "message_received"},
                                       {"message_id", message.messageId},
                                       {"from", message.from}};
        if (message.notification) {
            line["title"] = message.notification->title;
            line["body"] = message.notification->body;
        }
        line["data"] = std::move(data);
        runtime_.trace().write("push", line);
    }
    messageListeners_.notify(runtime_, Channel::Message, "push service: message listener", message);
}

void PushService::notifyToken(const std::string& token) {
    if (runtime_.trace().enabled()) {
        runtime_.trace().write("push", {{"event", "token_received"}});
    }
    tokenListeners_.notify(runtime_, Channel::Token, "push service: token listener", token);
}

} // namespace engine
