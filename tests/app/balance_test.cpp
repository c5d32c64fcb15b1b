// `convoy balance`: a fixture scene of two levels (the shipped demo level, which the gunner wins,
// and the shipped level 1 stripped to its road, which never ends) gives the rows and the --check
// lines it should; the expectations themselves on results made up in code; bad arguments.

#include "app/balance.h"
#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Result = testing_support::ConvoyResult;

json readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The shipped gameplay scene with the controller's levels set to `levels` (model ids). The models
// in `endless` keep their paths (the first child, and those the ground follows), road, spawn point
// and speed zones alone: no enemies, and no destination for the convoy to arrive at, so nothing
// ends them.
json fixtureScene(const std::vector<std::string>& levels, const std::vector<std::string>& endless) {
    json scene = readJson(fs::path(CONVOY_ASSETS) / "scenes/1.Gameplay.json");
    for (json& object : scene["objects"]) {
        if (object.value("id", "") == "gameplay") {
            json& controller = object["components"][0];
            controller["Levels"] = json::array();
            for (const std::string& id : levels) {
                controller["Levels"].push_back("#" + id);
            }
        }
        if (std::find(endless.begin(), endless.end(), object.value("id", "")) == endless.end()) {
            continue;
        }
        json kept = json::array();
        for (const json& child : object["children"]) {
            const std::string name = child.value("name", "");
            const json components = child.value("components", json::array());
            const bool path = std::any_of(components.begin(), components.end(), [](const json& c) {
                return c["kind"] == "PathContainer";
            });
            if (path || name == "Road" || name == "SpawnPoint" || name.starts_with("SpeedZone")) {
                kept.push_back(child);
            }
        }
        object["children"] = kept;
    }
    return scene;
}

int shippedReward(size_t level) {
    const json set = readJson(fs::path(CONVOY_ASSETS) / "templates/PersistentSet.json");
    std::function<int(const json&)> find = [&](const json& object) -> int {
        for (const json& component : object.value("components", json::array())) {
            if (component["kind"] == "StoreScriptHandler") {
                return component["rewardPerLevels"].at(level).get<int>();
            }
        }
        for (const json& child : object.value("children", json::array())) {
            if (const int reward = find(child); reward >= 0) {
                return reward;
            }
        }
        return -1;
    };
    return find(set.contains("object") ? set["object"] : set);
}

class Balance : public testing::Test {
protected:
    fs::path writeScene(const std::string& name, const json& scene) const {
        const fs::path file = dir.path() / (name + ".json");
        std::ofstream(file) << scene.dump();
        return file;
    }

    Result balance(std::vector<std::string> args) const {
        args.insert(args.begin(), {"balance", "--assets", CONVOY_ASSETS});
        return testing_support::runConvoy(dir.path(), args);
    }

    testing_support::TempDir dir;
};

TEST_F(Balance, TwoLevelFixtureGivesItsRowsAndTheCheckNamesTheLevelThatNeverEnds) {
    const fs::path scene = writeScene("TwoLevels", fixtureScene({"level0", "level1"}, {"level1"}));
    const Result r =
        balance({"--scene", scene.string(), "--seeds", "2", "--limit", "120", "--json", "--check"});
    ASSERT_EQ(r.code, 1) << r.err;
    const json report = json::parse(r.out);
    EXPECT_EQ(report["seeds"], 2);
    ASSERT_EQ(report["levels"].size(), 2u);

    // The demo level: the gunner shoots its five cars on either seed; the presser alone never
    // ends it. The VIP takes no fire there, and the win opens level 1.
    const json& demo = report["levels"][0];
    EXPECT_EQ(demo["level"], 0);
    EXPECT_EQ(demo["runs"], 2);
    EXPECT_EQ(demo["gunnerWins"], 2);
    EXPECT_EQ(demo["vipHealthLowest"], 100.0);
    EXPECT_EQ(demo["killsMedian"], 5.0);
    EXPECT_GE(demo["shotsMedian"].get<double>(), 5.0);
    EXPECT_EQ(demo["coinsPaid"], shippedReward(0));
    EXPECT_EQ(demo["opens"], 1);
    EXPECT_EQ(demo["presserWins"], 0);
    EXPECT_LT(demo["timeMedian"].get<double>(), 120.0);

    // Nothing ends the stripped level: every run stops at the limit and counts as lost.
    const json& endless = report["levels"][1];
    EXPECT_EQ(endless["gunnerWins"], 0);
    EXPECT_EQ(endless["presserWins"], 0);
    EXPECT_EQ(endless["timeMedian"], 120.0);
    EXPECT_EQ(endless["vipHealthMedian"], 0.0);
    EXPECT_EQ(endless["coinsPaid"], 0.0);
    EXPECT_TRUE(endless["opens"].is_null());

    EXPECT_EQ(report["problems"],
              json::array({"level 1: the gunner wins 0 of 2 seeds (seed 1 reached the limit, "
                           "seed 2 reached the limit)"}));
}

TEST_F(Balance, LastLevelWonOpensNothingAndPassesTheCheck) {
    const fs::path scene = writeScene("OneLevel", fixtureScene({"level0"}, {}));
    const Result r = balance({"--scene", scene.string(), "--seeds", "1", "--check"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The header and one row: the last level never raises "TotalLevelsUnlocked", so it opens "-".
    std::istringstream lines(r.out);
    std::string header;
    std::string row;
    std::string more;
    std::getline(lines, header);
    std::getline(lines, row);
    EXPECT_FALSE(std::getline(lines, more)) << r.out;
    std::istringstream cells(row);
    std::vector<std::string> columns{std::istream_iterator<std::string>(cells), {}};
    ASSERT_EQ(columns.size(), 10u) << row;
    EXPECT_EQ(columns[0], "0");
    EXPECT_EQ(columns[1], "1/1");
    EXPECT_EQ(columns[6], "-");
    EXPECT_EQ(columns[7], "0/1");
}

TEST_F(Balance, BadArgumentsExit2WithALineNamingWhatIsWrong) {
    const fs::path scene = writeScene("OneLevel", fixtureScene({"level0"}, {}));
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const std::vector<Case> cases = {
        {{"--levels", "3-1"}, "convoy: --levels expects A-B or A"},
        {{"--levels", "a-b"}, "convoy: --levels expects A-B or A"},
        {{"--levels", "-1"}, "convoy: --levels expects A-B or A"},
        {{"--levels"}, "convoy: --levels needs a value"},
        {{"--seeds", "0"}, "convoy: --seeds expects a whole number of seeds from 1 to 1000"},
        {{"--seeds", "2.5"}, "convoy: --seeds expects"},
        {{"--limit", "-5"}, "convoy: --limit expects a number of seconds"},
        {{"--jobs", "0"}, "convoy: --jobs expects"},
        {{"--frobnicate"}, "convoy: unknown option for balance: '--frobnicate'"},
        {{"--scene", "nope"}, "convoy: --scene 'nope' is neither a scene of the build's list"},
        // The fixture has level 0 alone.
        {{"--levels", "0-3"}, "convoy: balance: --levels 0-3: 'OneLevel.json' has levels 0 to 0"},
    };
    for (Case c : cases) {
        // First, so that a later --scene takes its place and a value left out stays at the end.
        c.args.insert(c.args.begin(), {"--scene", scene.filename().string()});
        const Result r = balance(c.args);
        EXPECT_EQ(r.code, 2) << c.args[0] << " " << r.err;
        EXPECT_TRUE(r.err.starts_with(c.line)) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// [SECTION] The expectations, on made-up results

app::RunResult won(double health) {
    app::RunResult r;
    r.won = true;
    r.vipHealth = health;
    r.paid = 100;
    return r;
}

app::RunResult lost(bool timedOut) {
    app::RunResult r;
    r.timedOut = timedOut;
    r.time = timedOut ? 900.0 : 40.0;
    return r;
}

// Level `n`, won by the gunner on each seed with these health figures and lost by the presser.
app::LevelRuns level(int n, std::vector<double> health, bool scripted = false) {
    app::LevelRuns runs;
    runs.facts = {n, scripted, 100};
    for (double h : health) {
        runs.gunner.push_back(won(h));
        runs.presser.push_back(lost(true));
    }
    return runs;
}

TEST(BalanceExpectations, EachBrokenExpectationIsOneLine) {
    struct Case {
        const char* what;
        std::vector<app::LevelRuns> levels;
        std::vector<std::string> lines;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"falling health, scripted levels left out of the measure",
         {level(0, {100, 100, 100}, true), level(1, {90, 95, 99}), level(2, {80, 85, 60}),
          level(3, {100, 100, 100}, true), level(4, {88, 90, 95}), level(5, {70, 60, 75})},
         {}});
    cases.push_back({"a rise of 10 is allowed, more is not",
                     {level(1, {50, 50, 50}), level(2, {60, 60, 60}), level(3, {70.5, 71, 72})},
                     {"level 3: the gunner's median VIP health left, 71.0, rises 11.0 over level "
                      "2's 60.0 (at most 10.0)"}});
    auto seedLost = level(2, {80, 80, 80});
    seedLost.gunner[1] = lost(false);
    seedLost.gunner[2] = lost(true);
    cases.push_back({"lost seeds are named",
                     {seedLost},
                     {"level 2: the gunner wins 1 of 3 seeds (seed 2 failed at 40.0 s, seed 3 "
                      "reached the limit)"}});
    auto presser4 = level(4, {50});
    presser4.presser[0] = won(10);
    auto presser5 = level(5, {40});
    presser5.presser[0] = won(10);
    cases.push_back({"the presser may win before level 5, not from it on",
                     {presser4, presser5},
                     {"level 5: the presser alone wins 1 of 1 seeds; from level 5 on it must "
                      "lose"}});
    auto noEntry = level(1, {50});
    noEntry.facts.reward.reset();
    auto zero = level(2, {40});
    zero.facts.reward = 0;
    auto unpaid = level(3, {30});
    unpaid.gunner[0].paid = 0;
    cases.push_back({"rewards",
                     {noEntry, zero, unpaid},
                     {"level 1: no reward: the wallet's rewardPerLevels has 1 entries",
                      "level 2: the wallet's rewardPerLevels pays 0",
                      "level 3: a won run paid no coins, though rewardPerLevels pays 100"}});
    for (const Case& c : cases) {
        EXPECT_EQ(app::brokenExpectations(c.levels, 1), c.lines) << c.what;
    }
}

TEST(BalanceExpectations, RowCountsLostRunsAsNoHealthLeft) {
    auto runs = level(2, {90, 70, 80});
    runs.gunner.push_back(lost(true));
    const app::LevelRow row = app::rowOf(runs);
    EXPECT_EQ(row.gunnerWins, 3);
    EXPECT_EQ(row.runs, 4);
    EXPECT_EQ(row.vipLowest, 0.0);
    // The median of four: the mean of the middle two, 70 and 80.
    EXPECT_EQ(row.vipMedian, 75.0);
    EXPECT_FALSE(row.opens);
}

} // namespace
