#pragma once
// How an asynchronous SDK request ended, as its callback hears it: completed, faulted with the
// errors behind the fault, or cancelled.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TaskStatus { Completed, Faulted, Cancelled };

// "completed", "faulted", "cancelled".
std::string_view taskStatusName(TaskStatus status);

struct SdkError {
    // In the numbering of the service that reported it (see PushService::errorName).
    int code = 0;
    std::string message;
    // False for a failure that did not come from the SDK itself.
    bool fromSdk = true;
};

struct TaskResult {
    TaskStatus status = TaskStatus::Completed;
    // Faulted: every error behind the fault, nested ones flattened.
    std::vector<SdkError> errors;

    bool completed() const { return status == TaskStatus::Completed; }
    bool faulted() const { return status == TaskStatus::Faulted; }
    bool cancelled() const { return status == TaskStatus::Cancelled; }
    static TaskResult success() { return {}; }
    static TaskResult fault(SdkError error) { return {TaskStatus::Faulted, {std::move(error)}}; }
};

} // namespace engine
