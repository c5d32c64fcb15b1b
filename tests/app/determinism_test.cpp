// A run is a function of its seed, its options and its input: the same level played twice with
// one seed writes the same trace, line for line, even from two players' stores that hold no device
// identifier yet.

#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Determinism : public testing::Test {
protected:
    // The trace of level 2 played by the autoplayers to its outcome, the ads filling half their
    // loads, so the ad network's draws count too.
    std::string trace(const std::string& name, const std::string& seed) const {
        const fs::path file = dir.path() / (name + ".jsonl");
        const auto run = testing_support::runConvoy(
            dir.path(),
            {"run", "--headless", "--level", "2", "--autoplay", "--until", "outcome", "--seconds",
             "900", "--seed", seed, "--ads-fill", "0.5", "--assets", CONVOY_ASSETS, "--data-dir",
             (dir.path() / name).string(), "--trace", file.string()});
        EXPECT_EQ(run.code, 0) << run.err;
        return readFile(file);
    }

    testing_support::TempDir dir;
};

} // namespace

TEST_F(Determinism, OneSeedGivesOneTraceAndAnotherSeedAnother) {
    const std::string first = trace("a", "7");
    ASSERT_NE(first.find("\"kind\":\"outcome\""), std::string::npos);
    EXPECT_EQ(trace("b", "7"), first);
    EXPECT_NE(trace("c", "8"), first);
}
