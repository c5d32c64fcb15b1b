#pragma once
// The local queue of analytics events, the shape an uploader would drain: one SQLite file in the
// data directory (analytics.db), one row an event, each insert its own committed transaction so a
// crash of the process loses no event already queued. It also keeps the little state the service
// needs across runs (the instance id, the last session number). See docs/analytics-queue.md.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;

inline constexpr const char* kAnalyticsQueueFile = "analytics.db";

struct QueuedEvent {
    std::int64_t id = 0;
    // Unscaled seconds since the start of the run that logged it.
    double time = 0.0;
    std::int64_t session = 0;
    // Empty when no user id was set.
    std::string userId;
    std::string name;
    // An object of the parameters in the order given: strings, integers, doubles.
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();

    // {"id", "time", "session", "user_id", "name", "params"}, for listings.
    nlohmann::ordered_json json() const;
};

class AnalyticsQueue {
public:
    // Opens the queue kept in `file`, creating it and its folder if missing. A file that is not an
    // analytics queue is moved aside to `<file>.corrupt-N` and replaced by an empty one; when no
    // file can be used at all, the queue lives in memory for this run. Either case logs one line.
    static std::unique_ptr<AnalyticsQueue> open(const std::filesystem::path& file, Log& log);
    // A queue that keeps nothing once destroyed.
    static std::unique_ptr<AnalyticsQueue> inMemory(Log& log);

    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    // False (and logged) when the event cannot be written.
    bool append(double time, std::int64_t session, std::string_view userId, std::string_view name,
                const nlohmann::ordered_json& parameters);
    // Oldest first.
    std::vector<QueuedEvent> events() const;
    void clear();

    std::optional<std::string> state(std::string_view key) const;
    void setState(std::string_view key, std::string_view value);

    // Whether the queue is kept in a file (false: in memory).
    bool persistent() const { return persistent_; }

private:
    struct Database;
    AnalyticsQueue(Log& log, std::unique_ptr<Database> database, bool persistent);

    Log& log_;
    std::unique_ptr<Database> database_;
    bool persistent_;
};

// The events queued in DATA_DIR/analytics.db, oldest first, for `convoy analytics`: an empty list
// when there is no queue there; null, with `error` set to one line, when the file cannot be read.
std::optional<std::vector<QueuedEvent>> readAnalyticsQueue(const std::filesystem::path& dataDir,
                                                           std::string& error);

} // namespace engine
