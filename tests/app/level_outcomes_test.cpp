// The shipped gameplay scene played end to end by the automatic players: every level from 1 up
// is won with the gunner at the gun, though not without the VIP taking hits somewhere; left to
// the enemies (the dialogs pressed, nobody at the gun), level 2 and every level from 5 on are
// lost. Winning the last level opens nothing more and its next goes home.

#include "tests/support/game_runs.h"
#include "tests/support/runtime_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Result = testing_support::ConvoyResult;
using testing_support::firstLine;
using testing_support::shippedLevels;
using testing_support::traceLines;

// Plays the shipped gameplay scene in headless child processes and judges each run from its trace
// and from the settings it leaves behind. The settings store links the steps: a `settings set`
// command prepares a data directory, the run reads its level from there, and a later `settings
// get` shows what the run saved. play() does this for one level and reduces the trace to the
// outcome and the lowest health; the other tests call convoy() themselves because they need other
// options or other trace lines. Each playthrough gets its own data directory, so progress from one
// cannot reach the next.
struct Play {
    // The trace's first "outcome" line. Tests check it for null before reading its keys, since
    // indexing a null value by key throws.
    json outcome;
    // The VIP's lowest health during the run.
    double lowestHealth = 0.0;
};

class LevelOutcomes : public testing::Test {
protected:
    // Commands given the same `data` share one store, which is how a setting made by one process
    // reaches the next.
    Result convoy(std::vector<std::string> args, const fs::path& data) const {
        return testing_support::runConvoyOn(dir.path(), std::move(args), data);
    }

    Play play(int level, const std::string& autoplay) const {
        // The level and the autoplay option name the store, as in "data-2--autoplay=dialogs". The
        // trace path is the same for each call, so the trace is read before play() returns.
        const fs::path data = dir.path() / ("data-" + std::to_string(level) + autoplay);
        const fs::path trace = dir.path() / "trace.jsonl";
        // Has to come before the run, which is given no level option and takes the level from the
        // store.
        EXPECT_EQ(
            convoy({"settings", "set", "SelectedLevel", std::to_string(level), "--int"}, data).code,
            0);
        const Result run = convoy({"run", "--headless", autoplay, "--until", "outcome", "--scene",
                                   "1.Gameplay", "--seconds", "900", "--assets", CONVOY_ASSETS,
                                   "--trace", trace.string(), "--watch", "#vipCar:VIP.health"},
                                  data);
        EXPECT_EQ(run.code, 0) << run.err;
        const std::vector<json> lines = traceLines(trace);
        Play p;
        p.outcome = firstLine(lines, "outcome");
        // Starts far above any real health, so the first sample replaces it. If no health was ever
        // traced it stays at 1e9, and a check that the VIP's health ran out fails instead of
        // passing on no data.
        p.lowestHealth = 1e9;
        for (const json& j : lines) {
            // A single watch is passed to the run, so each watch line is the VIP's health and its
            // name needs no check. Values that are not numbers are skipped.
            if (j["kind"] == "watch" && j["value"].is_number()) {
                p.lowestHealth = std::min(p.lowestHealth, j["value"].get<double>());
            }
        }
        return p;
    }

    testing_support::TempDir dir;
};

TEST_F(LevelOutcomes, EveryLevelIsWonWithTheGunnerAndOneCostsTheVipHealth) {
    // The count includes level 0, so the last level is the count less one. The loop starts at 1
    // because the demo level has a test of its own below.
    const size_t levels = shippedLevels();
    ASSERT_GE(levels, 3U);
    // Keeps the minimum over all levels: lows of 100, 85 and 100 would leave 85 and pass, while a
    // VIP never hit in any level leaves 100 and fails.
    double lowest = 100.0;
    for (size_t level = 1; level < levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Play p = play(static_cast<int>(level), "--autoplay");
        ASSERT_FALSE(p.outcome.is_null());
        EXPECT_EQ(p.outcome["result"], "complete");
        // Confirms that the level played is the one put in the store, not a default.
        EXPECT_EQ(p.outcome["level"], level);
        lowest = std::min(lowest, p.lowestHealth);
    }
    EXPECT_LT(lowest, 100.0) << "some level should cost the VIP health";
}

TEST_F(LevelOutcomes, AFreshInstallWinsTheDemoLevelWithTheGunnerAndOpensLevelOne) {
    const fs::path data = dir.path() / "fresh";
    const fs::path trace = dir.path() / "fresh.jsonl";
    // Only the consent is stored. With no SelectedLevel, the run is expected to play level 0,
    // which the outcome check confirms.
    ASSERT_EQ(convoy({"settings", "set", "PrivacyPolicy", "1"}, data).code, 0);
    const Result run =
        convoy({"run", "--headless", "--scene", "1.Gameplay", "--autoplay", "--until", "outcome",
                "--seconds", "600", "--assets", CONVOY_ASSETS, "--trace", trace.string()},
               data);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<json> lines = traceLines(trace);
    const json outcome = firstLine(lines, "outcome");
    // Counts deaths by the calls to EnemyDied in the trace, over all waves together.
    const auto kills = std::count_if(lines.begin(), lines.end(), [](const json& j) {
        return j["kind"] == "call" && j["operation"] == "EnemyDied";
    });
    ASSERT_FALSE(outcome.is_null());
    EXPECT_EQ(outcome["result"], "complete");
    EXPECT_EQ(outcome["level"], 0);
    EXPECT_EQ(kills, 5) << "three enemies, then two";
    // Read by a new process after the run has ended, so the unlock must have been written to the
    // store and not just held in memory.
    const Result unlocked = convoy({"settings", "get", "TotalLevelsUnlocked"}, data);
    EXPECT_EQ(unlocked.code, 0) << unlocked.err;
    EXPECT_EQ(unlocked.out, "1\n");
}

TEST_F(LevelOutcomes, TheWalkingLevelIsWonByItsInputScriptAndByTheWalkerTaskByTask) {
    const std::string script = std::string(CONVOY_ASSETS) + "/inputs/walking-level.json";
    // The same level and the same expectations for two ways of playing it: a recorded input script
    // and the automatic player. Their arguments are appended to the common ones below.
    for (const std::vector<std::string>& player :
         {std::vector<std::string>{"--input", script}, std::vector<std::string>{"--autoplay"}}) {
        SCOPED_TRACE(player[0]);
        // player[0] is the option's name, so the two stores are "walk--input" and "walk--autoplay"
        // and the second run starts without the first one's progress.
        const fs::path data = dir.path() / ("walk" + player[0]);
        const fs::path trace = dir.path() / "walk.jsonl";
        ASSERT_EQ(convoy({"settings", "set", "SelectedLevel", "3", "--int"}, data).code, 0);
        std::vector<std::string> args = {"run",      "--headless",  "--scene",   "1.Gameplay",
                                         "--until",  "outcome",     "--seconds", "300",
                                         "--assets", CONVOY_ASSETS, "--trace",   trace.string()};
        args.insert(args.end(), player.begin(), player.end());
        const Result run = convoy(args, data);
        ASSERT_EQ(run.code, 0) << run.err;
        const std::vector<json> lines = traceLines(trace);
        std::vector<int> tasks;
        std::vector<std::string> zones;
        for (const json& j : lines) {
            if (j["kind"] == "task") {
                EXPECT_EQ(j["level"], 3);
                tasks.push_back(j["task"].get<int>());
            }
            if (j["kind"] == "zone") {
                zones.push_back(j["did"].get<std::string>() + " " + j["tag"].get<std::string>());
            }
        }
        const json outcome = firstLine(lines, "outcome");
        // Compared as a whole list: a task that is skipped, repeated or out of order fails, and so
        // does an extra zone event in the next check.
        EXPECT_EQ(tasks, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(zones, (std::vector<std::string>{"button Player", "direct Player",
                                                   "button Player", "complete Player"}));
        ASSERT_FALSE(outcome.is_null());
        EXPECT_EQ(outcome["result"], "complete");
        EXPECT_EQ(outcome["level"], 3);
    }
}

TEST_F(LevelOutcomes, LevelTwoAndEveryLevelFromFiveOnAreLostWithNobodyAtTheGun) {
    const size_t levels = shippedLevels();
    ASSERT_GE(levels, 10U);
    // With 10 levels this becomes 2, 5, 6, 7, 8 and 9. Levels 1, 3 and 4 are left out, so nothing
    // is claimed here about them when nobody shoots.
    std::vector<size_t> unmanned = {2};
    for (size_t level = 5; level < levels; ++level) {
        unmanned.push_back(level);
    }
    for (const size_t level : unmanned) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Play p = play(static_cast<int>(level), "--autoplay=dialogs");
        ASSERT_FALSE(p.outcome.is_null());
        EXPECT_EQ(p.outcome["result"], "failed");
        // Ties the defeat to the VIP's health running out, not just to a "failed" result.
        EXPECT_LE(p.lowestHealth, 0.0);
    }
}

// The last level opens nothing more, and its next goes back to the menu.
TEST_F(LevelOutcomes, TheLastLevelWonKeepsTheUnlockedCountAndItsNextGoesToTheMenu) {
    const int last = static_cast<int>(shippedLevels()) - 1;
    const fs::path data = dir.path() / "last";
    const fs::path trace = dir.path() / "last.jsonl";
    // The selected level and the unlocked count both start at the last index, for example 9 with
    // 10 levels, so a win that still raised the count would show as 10 at the end.
    for (const char* key : {"SelectedLevel", "TotalLevelsUnlocked"}) {
        ASSERT_EQ(convoy({"settings", "set", key, std::to_string(last), "--int"}, data).code, 0);
    }
    // There is no "--until outcome" here: the run has to go on after the win, so that the dialogs
    // player can press next and the menu can load within the 150 seconds.
    const Result run =
        convoy({"run", "--headless", "--autoplay=gunner,dialogs", "--scene", "1.Gameplay",
                "--seconds", "150", "--assets", CONVOY_ASSETS, "--trace", trace.string()},
               data);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<json> lines = traceLines(trace);
    const auto outcome = std::find_if(lines.begin(), lines.end(),
                                      [](const json& j) { return j["kind"] == "outcome"; });
    ASSERT_NE(outcome, lines.end());
    EXPECT_EQ((*outcome)["result"], "complete");
    EXPECT_EQ((*outcome)["level"], last);
    // The search starts at the outcome and not at the beginning, so only a menu loaded after the
    // win counts.
    EXPECT_NE(
        std::find_if(outcome, lines.end(),
                     [](const json& j) { return j["kind"] == "scene" && j["name"] == "MainMenu"; }),
        lines.end());
    const Result unlocked = convoy({"settings", "get", "TotalLevelsUnlocked"}, data);
    EXPECT_EQ(unlocked.out, std::to_string(last) + "\n");
}

} // namespace
