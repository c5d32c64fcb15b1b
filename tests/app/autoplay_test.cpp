// `convoy run --autoplay` and `--until outcome`, run as a separate process on a small gameplay
// scene: a level whose convoy completes the level when its path ends, the objective dialog with
// its OK button, the complete dialog with next and home, and a cover over everything that an
// input script takes away after a few seconds.

#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <fstream>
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
using testing_support::TempDir;

// A file that cannot be opened reads as an empty string, so a run refused before it writes a trace
// gives play an empty list of lines instead of an error.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values the tests count on: rewardPerLevels is indexed by level, so level 1 pays 20, and its
// path is about 34 units long in straight lines (20, then 14.1 for the diagonal), some 3.4 s at
// speed 10. The mover's reachedEnd event passes true to the controller, which makes a finished
// path a win. The cover's canvas has sort order 10 so that it lies above the one with the dialogs.
const char* const kGameplay = R"({ "objects": [
  { "id": "ads", "name": "AdManager",
    "components": [
      { "kind": "AdManager", "VantorAdManager": "#ads:VantorAdManager",
        "VantorAnalytics": "#ads:Analytics" },
      { "kind": "VantorAdManager", "Ids": "#ads:Ids", "AdManager": "#ads:AdManager",
        "Analytics": "#ads:Analytics" },
      { "kind": "Ids" },
      { "kind": "Analytics" } ] },
  { "id": "wallet", "name": "Wallet",
    "components": [ { "kind": "StoreScriptHandler", "rewardPerLevels": [10, 20, 30] } ] },
  { "id": "gsh", "name": "Controller",
    "components": [
      { "kind": "GameplayScript_Handler",
        "Levels": ["#level0", "#level1", "#level2"], "Convey": "#convoy", "cars": ["#car:PathMover"],
        "loadingScreen": "#loading", "loadingScreenDisplayTime": 1,
        "objDialoug": "#objective", "objText": "#objectiveText:Text",
        "pauseScreen": "#pause", "completeScreen": "#complete", "failedScreen": "#failed",
        "totalCoinsEarned": "#coins:Text", "AdWAitPanel": "#adWait", "SHOOT": "#gsh:Animator" },
      { "kind": "Animator" } ] },
  { "id": "level0", "name": "Level 0", "active": false,
    "components": [ { "kind": "LevelModel_Handler", "spawnPoint": "#spawn0" } ],
    "children": [
      { "id": "path0", "components": [ { "kind": "PathContainer", "points": [[0,0,0],[0,0,5]] } ] },
      { "id": "spawn0" } ] },
  { "id": "level1", "name": "Level 1", "active": false,
    "components": [ { "kind": "LevelModel_Handler", "primaryObjective": "Reach the end",
                      "spawnPoint": "#spawn1" } ],
    "children": [
      { "id": "path1",
        "components": [ { "kind": "PathContainer", "points": [[0,0,0],[0,0,20],[10,0,30]] } ] },
      { "id": "spawn1" } ] },
  { "id": "level2", "name": "Level 2", "active": false,
    "components": [ { "kind": "LevelModel_Handler", "spawnPoint": "#spawn2" } ],
    "children": [
      { "id": "path2", "components": [ { "kind": "PathContainer", "points": [[0,0,0],[0,0,40]] } ] },
      { "id": "spawn2" } ] },
  { "id": "convoy", "name": "Convoy", "active": false,
    "children": [
      { "id": "car", "name": "Car",
        "components": [
          { "kind": "PathMover", "speed": 10,
            "reachedEnd": [ { "target": "#gsh:GameplayScript_Handler",
                              "call": "levelFail_CompleteStatusEvent", "args": [true] } ] } ] } ] },
  { "id": "ui", "name": "Canvas",
    "components": [ { "kind": "Canvas" } ],
    "children": [
      { "id": "loading", "active": false },
      { "id": "pause", "active": false },
      { "id": "failed", "active": false },
      { "id": "adWait", "active": false },
      { "id": "objective", "name": "Objective", "active": false,
        "components": [ { "kind": "UiRect" }, { "kind": "UiImage" } ],
        "children": [
          { "id": "objectiveText", "components": [ { "kind": "Text" } ] },
          { "id": "okButton", "name": "OK",
            "components": [
              { "kind": "UiRect", "minAnchor": [0.5, 0.3], "maxAnchor": [0.5, 0.3],
                "size": [200, 80] },
              { "kind": "UiImage" },
              { "kind": "Button",
                "onClick": [ { "target": "#gsh:GameplayScript_Handler", "call": "OK" } ] } ] } ] },
      { "id": "complete", "name": "Complete", "active": false,
        "components": [ { "kind": "UiRect", "minAnchor": [0, 0], "maxAnchor": [1, 1],
                          "size": [0, 0] },
                        { "kind": "UiImage" } ],
        "children": [
          { "id": "coins", "components": [ { "kind": "Text" } ] },
          { "id": "homeButton", "name": "Home",
            "components": [
              { "kind": "UiRect", "minAnchor": [0.3, 0.3], "maxAnchor": [0.3, 0.3],
                "size": [200, 80] },
              { "kind": "UiImage" },
              { "kind": "Button",
                "onClick": [ { "target": "#gsh:GameplayScript_Handler", "call": "home" } ] } ] },
          { "id": "nextButton", "name": "Next",
            "components": [
              { "kind": "UiRect", "minAnchor": [0.7, 0.3], "maxAnchor": [0.7, 0.3],
                "size": [200, 80] },
              { "kind": "UiImage" },
              { "kind": "Button",
                "onClick": [ { "target": "#gsh:GameplayScript_Handler", "call": "next" } ] } ] } ] } ] },
  { "id": "coverCanvas", "name": "CoverCanvas",
    "components": [ { "kind": "Canvas", "sortOrder": 10 } ],
    "children": [
      { "id": "cover", "name": "Cover",
        "components": [ { "kind": "UiRect" }, { "kind": "UiImage" } ],
        "children": [
          { "id": "closeCover", "name": "Close",
            "components": [
              { "kind": "UiRect", "minAnchor": [0.9, 0.9], "maxAnchor": [0.9, 0.9],
                "size": [60, 60] },
              { "kind": "UiImage" },
              { "kind": "Button",
                "onClick": [ { "target": "#cover", "call": "setActive", "args": [false] } ] } ] } ] } ] }
] })";

// What one run leaves behind: its exit code, its stderr and its trace lines, parsed and in file
// order. The code stays at -1 until play has run the process.
struct RunResult {
    int code = -1;
    std::string err;
    std::vector<json> trace;
};

// Gives each test its own folder with a two-scene build, and one data directory under it shared by
// the settings commands and the run, so that a test can set the player's saved values first and
// read them back afterwards.
class Autoplay : public testing::Test {
protected:
    Autoplay() {
        dir.write("assets/build.json", R"({ "scenes": ["MainMenu", "1.Gameplay"] })");
        dir.write("assets/scenes/MainMenu.json", R"({ "objects": [] })");
        dir.write("assets/scenes/1.Gameplay.json", kGameplay);
        dir.write("cover.json", R"({ "actions": [ { "at": 4, "click": "#closeCover" } ] })");
    }

    Result convoy(const std::vector<std::string>& args) const {
        return testing_support::runConvoy(dir.path(), args);
    }

    RunResult play(std::vector<std::string> args) const {
        const fs::path trace = dir.path() / "trace.jsonl";
        // The shared options go in front, so what a test passes stays at the end of the command
        // line. The case that ends in a bare --until depends on that: with anything after it, the
        // option would find a value.
        args.insert(args.begin(),
                    {"run", "--headless", "--scene", "1.Gameplay", "--assets",
                     (dir.path() / "assets").string(), "--data-dir", (dir.path() / "data").string(),
                     "--trace", trace.string(), "--input", (dir.path() / "cover.json").string()});
        const Result run = convoy(args);
        RunResult r;
        r.code = run.code;
        r.err = run.err;
        std::istringstream lines(readFile(trace));
        for (std::string line; std::getline(lines, line);) {
            r.trace.push_back(json::parse(line));
        }
        return r;
    }

    // Gives the exit code instead of asserting, because an ASSERT in a helper would leave the
    // helper but not the test that called it.
    int storeInt(const std::string& key, int value) const {
        return convoy({"settings", "set", key, std::to_string(value), "--int", "--data-dir",
                       (dir.path() / "data").string()})
            .code;
    }
    std::string stored(const std::string& key) const {
        return convoy({"settings", "get", key, "--data-dir", (dir.path() / "data").string()}).out;
    }

    TempDir dir;
};

// The frames in which `target`'s button was clicked.
std::vector<int64_t> clicks(const RunResult& r, const std::string& target) {
    std::vector<int64_t> frames;
    for (const json& line : r.trace) {
        // Object ids carry a # and the component kind follows the colon, so okButton matches
        // "#okButton:Button". The cover script's click counts here as well as an autoplayer's,
        // since both are traced as a click call.
        if (line["kind"] == "call" && line["operation"] == "click" &&
            line["target"] == "#" + target + ":Button") {
            frames.push_back(line["frame"].get<int64_t>());
        }
    }
    return frames;
}

// Points into r.trace, so the result is good only while r lives and its trace is unchanged; null
// when no line has that kind.
const json* firstOf(const RunResult& r, const std::string& kind) {
    for (const json& line : r.trace) {
        if (line["kind"] == kind) {
            return &line;
        }
    }
    return nullptr;
}

TEST_F(Autoplay, DialogsArePressedOnlyOnceNothingCoversTheirButtonAndTheRunEndsAtTheOutcome) {
    // Levels count from 0, so level 1 is the second of three, and here it is also the highest one
    // open. Winning it therefore has to raise TotalLevelsUnlocked to 2, which the last check reads
    // back.
    ASSERT_EQ(storeInt("SelectedLevel", 1), 0);
    ASSERT_EQ(storeInt("TotalLevelsUnlocked", 1), 0);
    const RunResult r = play({"--autoplay=dialogs", "--until", "outcome", "--seconds", "60"});
    ASSERT_EQ(r.code, 0) << r.err;

    const std::vector<int64_t> covers = clicks(r, "closeCover");
    const std::vector<int64_t> oks = clicks(r, "okButton");
    ASSERT_EQ(covers.size(), 1U);
    ASSERT_EQ(oks.size(), 1U);
    // The dialog opened at 1 s; the cover went at 4 s (frame 240), the press came the frame after.
    EXPECT_EQ(oks[0], covers[0] + 1);
    EXPECT_TRUE(clicks(r, "homeButton").empty());

    const json* outcome = firstOf(r, "outcome");
    // Besides guarding the pointer, this shows that the trace has at least one line, which back()
    // below needs.
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ((*outcome)["result"], "complete");
    EXPECT_EQ((*outcome)["level"], 1);
    // The data directory starts with no coins stored, so the balance in the outcome is the reward
    // alone: rewardPerLevels[1] = 20.
    EXPECT_EQ((*outcome)["coins"], 20);
    EXPECT_EQ(r.trace.back()["frame"], (*outcome)["frame"]) << "the run ends with that frame";
    EXPECT_EQ(stored("TotalLevelsUnlocked"), "2\n");
}

TEST_F(Autoplay, NextIsPressedOnTheCompleteDialogAndHomeNever) {
    ASSERT_EQ(storeInt("SelectedLevel", 1), 0);
    // There is no --until here, so the run goes on past the outcome and leaves time for the Next
    // button to be pressed.
    const RunResult r = play({"--autoplay=gunner,dialogs", "--seconds", "20"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(clicks(r, "nextButton").size(), 1U);
    EXPECT_TRUE(clicks(r, "homeButton").empty());
    // Next moves the selection from 1 to 2. The balance below stays at one reward, 20; had level 2
    // been won too within the 20 s, its 30 would make it 50.
    EXPECT_EQ(stored("SelectedLevel"), "2\n");
    EXPECT_EQ(stored("TotalCoinsEarned"), "20\n");
}

TEST_F(Autoplay, WithTheMenuPlayerHomeIsPressedOnTheCompleteDialogOnceAndNextNever) {
    ASSERT_EQ(storeInt("SelectedLevel", 1), 0);
    const RunResult r = play({"--autoplay", "--seconds", "20"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<int64_t> homes = clicks(r, "homeButton");
    // Asserted, not just expected, because the loop below reads homes[0].
    ASSERT_EQ(homes.size(), 1U) << r.err;
    EXPECT_TRUE(clicks(r, "nextButton").empty());
    std::vector<std::string> scenes;
    for (const json& line : r.trace) {
        if (line["kind"] == "scene") {
            scenes.push_back(line["name"]);
            // The first scene line is the load at the start, before the click, so it is exempt:
            // the size is 1 right after it was added. For a later scene the frame must not come
            // before the Home click.
            EXPECT_TRUE(scenes.size() == 1 || line["frame"] >= homes[0]);
        }
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"1.Gameplay", "MainMenu"}));
    EXPECT_EQ(stored("TotalCoinsEarned"), "20\n");
}

TEST_F(Autoplay, WithoutAnAutoplayerNothingIsPressed) {
    ASSERT_EQ(storeInt("SelectedLevel", 1), 0);
    // The input script still runs and takes the cover away at 4 s, so OK lies open to a press for
    // about 6 of the 10 s. It has to stay unpressed all the same, and the level has to reach no
    // outcome.
    const RunResult r = play({"--seconds", "10"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(clicks(r, "okButton").empty());
    EXPECT_EQ(firstOf(r, "outcome"), nullptr);
}

TEST_F(Autoplay, ARunThatEndsBeforeAnyOutcomeExitsThree) {
    // Two seconds end before the cover goes at 4 s, so OK cannot have been pressed and the level
    // has had no chance to finish. Exit code 3 sets this apart from the 2 of a refused command
    // line.
    const RunResult r = play({"--autoplay", "--until", "outcome", "--seconds", "2"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("convoy: the run ended before any level outcome"), std::string::npos)
        << r.err;
}

TEST_F(Autoplay, UnknownAutoplayersAndConditionsAreRefused) {
    // Each with a limit, so that a refusal that does not come ends all the same.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--autoplay=dialogs,juggler"}, {"--autoplay="}, {"--until", "dawn"}}) {
        std::vector<std::string> limited = args;
        limited.insert(limited.end(), {"--seconds", "1"});
        const RunResult r = play(limited);
        EXPECT_EQ(r.code, 2) << args[0];
        EXPECT_EQ(r.err.rfind("convoy: ", 0), 0U) << r.err;
    }
    EXPECT_EQ(play({"--seconds", "1", "--until"}).code, 2);
}

} // namespace

namespace {

// The shipped gameplay scene, end to end: level 1 driven to its destination with the dialogs
// pressed and the gunner at the gun, twice on one data directory.
class ShippedLevel : public testing::Test {
protected:
    Result convoy(const std::vector<std::string>& args) const {
        return testing_support::runConvoy(dir.path(), args);
    }
    // The commands share one data directory, which is how the wallet and the unlocked level carry
    // over from the first run into the second.
    std::vector<std::string> withData(std::vector<std::string> args) const {
        args.insert(args.end(), {"--data-dir", (dir.path() / "data").string()});
        return args;
    }
    // The first outcome line of a run of level 1 until its outcome.
    json playUntilOutcome() const {
        // Both runs name the same trace file and the first outcome found is returned, so a run has
        // to start the file afresh; otherwise the second would report the first one's balance.
        const fs::path trace = dir.path() / "trace.jsonl";
        const Result run = convoy(withData({"run", "--headless", "--autoplay", "--until", "outcome",
                                            "--scene", "1.Gameplay", "--seconds", "600", "--assets",
                                            CONVOY_ASSETS, "--trace", trace.string()}));
        // EXPECT is used since ASSERT cannot return from a function that has a result. After a
        // failed run the search still goes on, and with no outcome line the caller gets a null
        // json, which it asserts against.
        EXPECT_EQ(run.code, 0) << run.err;
        std::istringstream lines(readFile(trace));
        for (std::string line; std::getline(lines, line);) {
            json j = json::parse(line);
            if (j["kind"] == "outcome") {
                return j;
            }
        }
        return {};
    }
    std::string stored(const std::string& key) const {
        return convoy(withData({"settings", "get", key})).out;
    }

    TempDir dir;
};

TEST_F(ShippedLevel, LevelOneCompletesPaysItsRewardOpensLevelTwoAndTheBalanceCarriesOver) {
    for (const auto& [key, value] : {std::pair{"SelectedLevel", "1"},
                                     {"TotalLevelsUnlocked", "1"},
                                     {"TotalCoinsEarned", "1000"}}) {
        ASSERT_EQ(convoy(withData({"settings", "set", key, value, "--int"})).code, 0);
    }
    const json first = playUntilOutcome();
    ASSERT_FALSE(first.is_null());
    EXPECT_EQ(first["result"], "complete");
    EXPECT_EQ(first["level"], 1);
    // The outcome's coins are the balance after payment, not the payment: with a reward of 50 they
    // would be 1050 here and 1100 after the second run.
    const int64_t reward = first["coins"].get<int64_t>() - 1000;
    EXPECT_GT(reward, 0) << "no reward was paid: the coin wallet belongs in the persistent set "
                            "(assets/templates/PersistentSet.json) that the gameplay scene places";
    EXPECT_EQ(stored("TotalLevelsUnlocked"), "2\n");

    // The first run stopped at its outcome, before a button on the complete dialog could change
    // the selection, so the same level is played again and has to pay the same reward again.
    const json second = playUntilOutcome();
    ASSERT_FALSE(second.is_null());
    EXPECT_EQ(second["result"], "complete");
    EXPECT_EQ(second["coins"].get<int64_t>(), 1000 + 2 * reward);
    EXPECT_EQ(stored("TotalLevelsUnlocked"), "2\n") << "a replay below the highest open level";
}

} // namespace
