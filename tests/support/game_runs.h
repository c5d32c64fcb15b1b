#pragma once
// What the tests that run the shipped game as a process share: its runs on a data directory of
// their own, the trace they write, and the levels the shipped gameplay scene holds.

#include "tests/support/convoy_process.h"

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

std::string readFile(const std::filesystem::path& file);

// `convoy` with `args` on the data directory `data`, run in `dir` (see runConvoy).
ConvoyResult runConvoyOn(const std::filesystem::path& dir, std::vector<std::string> args,
                         const std::filesystem::path& data,
                         const std::vector<std::string>& env = {});

// Every line of a run's trace, parsed.
std::vector<nlohmann::json> traceLines(const std::filesystem::path& trace);

// The first line of `kind`, or null.
nlohmann::json firstLine(const std::vector<nlohmann::json>& lines, std::string_view kind);

// The number of levels the shipped gameplay scene's controller lists.
std::size_t shippedLevels();

} // namespace testing_support
