// An analytics queue file of any bytes: listed as `convoy analytics` lists it, then opened as the
// game opens it; a queue that opens takes an event and lists it after a reopen.
#include "engine/core/log.h"
#include "engine/sdk/analytics_queue.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = fuzzing::scratchDir() / "data";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const auto file = folder / engine::kAnalyticsQueueFile;
    std::filesystem::rename(fuzzing::scratchFile("analytics.db", data, size), file);
    std::string error;
    const auto listed = engine::readAnalyticsQueue(folder, error);
    if (!listed && error.empty()) {
        std::abort();
    }
    engine::Log log;
    log.setEcho(false);
    size_t before = 0;
    {
        auto queue = engine::AnalyticsQueue::open(file, log);
        before = queue->events().size();
        (void)queue->state("session");
        if (!queue->append(1.5, 1, "", "Fuzzed", nlohmann::ordered_json::object())) {
            std::abort();
        }
    }
    const auto again = engine::AnalyticsQueue::open(file, log);
    const auto events = again->events();
    if (events.size() != before + 1 || events.back().name != "Fuzzed") {
        std::abort();
    }
    return 0;
}
