// Latency of one settings write to a store on disk, as the game makes when a value changes in play.

#include "engine/core/log.h"
#include "engine/store/settings_store.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void settingsSetIntToFile(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("convoy-store-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    engine::Log log;
    {
        engine::LogCapture capture(log);
        auto store = engine::SettingsStore::open(dir / "settings.db", log);
        if (!capture.lines().empty()) {
            state.SkipWithError(capture.lines().front().text.c_str());
        }
        // The mean hides the stalls that matter in play; the slowest write shows them.
        double slowest = 0.0;
        std::int32_t value = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            store->setInt("Coins", ++value);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            slowest = std::max(slowest, took.count());
        }
        state.counters["slowest_us"] = slowest * 1e6;
    }
    fs::remove_all(dir);
}

// A fixed count keeps the write-ahead log to the size of a busy level between two checkpoints
// (one page a write); the repetitions give a median.
BENCHMARK(settingsSetIntToFile)
    ->UseManualTime()
    ->Iterations(2000)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
