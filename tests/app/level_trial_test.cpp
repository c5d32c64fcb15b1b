// `convoy run --level N`: a gameplay level tried in a scratch copy of the player's store, which
// the run leaves as it found it.

#include "tests/support/game_runs.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Result = testing_support::ConvoyResult;
using testing_support::shippedLevels;

class LevelTrial : public testing::Test {
protected:
    Result convoy(std::vector<std::string> args) const {
        // The scratch store is made under TMPDIR, so the test can see that it goes.
        return testing_support::runConvoyOn(dir.path(), args, data, {"TMPDIR=" + tmp.string()});
    }

    testing_support::TempDir dir;
    fs::path data = dir.path() / "data";
    fs::path tmp = dir.path() / "tmp";
    void SetUp() override { fs::create_directories(tmp); }
};

} // namespace

TEST_F(LevelTrial, PlaysTheLevelAndLeavesThePlayersStoreAsItWas) {
    // A player with level 0 open, some coins and no consent yet.
    ASSERT_EQ(convoy({"settings", "set", "TotalCoinsEarned", "120"}).code, 0);
    ASSERT_EQ(convoy({"settings", "set", "SelectedLevel", "0"}).code, 0);
    const std::string before = convoy({"settings", "list"}).out;

    const fs::path trace = dir.path() / "trace.jsonl";
    const Result run =
        convoy({"run", "--headless", "--level", "1", "--autoplay", "--until", "outcome",
                "--seconds", "900", "--assets", CONVOY_ASSETS, "--trace", trace.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("--level 1: playing in a scratch copy of the store"), std::string::npos)
        << run.err;

    const json outcome = testing_support::firstLine(testing_support::traceLines(trace), "outcome");
    ASSERT_FALSE(outcome.is_null());
    EXPECT_EQ(outcome["result"], "complete");
    EXPECT_EQ(outcome["level"], 1);
    // The reward went to the scratch store, which started from the player's coins.
    EXPECT_GT(outcome["coins"].get<int>(), 120);

    EXPECT_EQ(convoy({"settings", "list"}).out, before);
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(LevelTrial, ALevelTheSceneDoesNotHaveIsOneLineAndExit2) {
    const size_t levels = shippedLevels();
    ASSERT_GT(levels, 0u);
    const Result run = convoy({"run", "--headless", "--level", std::to_string(levels), "--frames",
                               "10", "--assets", CONVOY_ASSETS});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "convoy: --level " + std::to_string(levels) +
                           " is not a level of '1.Gameplay', which has levels 0 to " +
                           std::to_string(levels - 1) + "\n");
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(fs::is_empty(tmp));
}
