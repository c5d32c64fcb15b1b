// The shipped game from its first scene, end to end, as the `convoy` binary runs it: the first-run
// input script and the menus autoplayer headless, and the same flow by clicks injected into a
// window, whose screenshots say what the menu, level selection and the store show.

#include "tests/support/convoy_process.h"
#include "tests/support/display_lock.h"
#include "tests/support/runtime_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::ElementsAre;
using testing_support::ConvoyResult;
using testing_support::TempDir;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct GameRun {
    ConvoyResult result;
    std::vector<json> trace;

    std::vector<std::string> scenes() const {
        std::vector<std::string> names;
        for (const json& line : trace) {
            if (line["kind"] == "scene") {
                names.push_back(line["name"]);
            }
        }
        return names;
    }
    // The first line of `kind` (and, for a call, of `operation`), or the end.
    std::vector<json>::const_iterator first(const std::string& kind,
                                            const std::string& operation = "") const {
        return std::find_if(trace.begin(), trace.end(), [&](const json& line) {
            return line["kind"] == kind && (operation.empty() || line["operation"] == operation);
        });
    }
    bool has(const std::string& kind) const { return first(kind) != trace.end(); }
};

class FrontEndRun : public testing::Test {
protected:
    fs::path data() const { return dir.path() / "data"; }

    void store(const std::string& key, int value) const {
        ASSERT_EQ(
            testing_support::runConvoy(dir.path(), {"settings", "set", key, std::to_string(value),
                                                    "--int", "--data-dir", data().string()})
                .code,
            0);
    }
    std::string stored(const std::string& key) const {
        return testing_support::runConvoy(dir.path(),
                                          {"settings", "get", key, "--data-dir", data().string()})
            .out;
    }

    // `convoy run --headless` on the shipped assets with `args`, traced.
    GameRun run(std::vector<std::string> args) const {
        const fs::path trace = dir.path() / "trace.jsonl";
        args.insert(args.begin(), {"run", "--headless", "--data-dir", data().string(), "--trace",
                                   trace.string()});
        GameRun r;
        r.result = testing_support::runConvoy(dir.path(), args, {"CONVOY_ASSETS=" CONVOY_ASSETS});
        std::istringstream lines(readFile(trace));
        for (std::string line; std::getline(lines, line);) {
            r.trace.push_back(json::parse(line));
        }
        return r;
    }

    TempDir dir;
};

// Lines of the trace, before `end`, that reached the ad network or analytics (an event dropped
// while collection is off never leaves the game).
std::vector<std::string> sdkRequests(std::vector<json>::const_iterator begin,
                                     std::vector<json>::const_iterator end) {
    std::vector<std::string> reached;
    for (auto line = begin; line != end; ++line) {
        const bool sdk = (*line)["kind"] == "ad" || (*line)["kind"] == "analytics";
        if (sdk && !line->value("dropped", false)) {
            reached.push_back(line->dump());
        }
    }
    return reached;
}

TEST_F(FrontEndRun, TheFirstRunScriptPlaysAFreshInstallIntoALevelAndBackAndExits) {
    const GameRun r = run({"--seconds", "900", "--input", CONVOY_ASSETS "/inputs/first-run.json"});
    ASSERT_EQ(r.result.code, 0) << r.result.err;
    EXPECT_THAT(r.scenes(), ElementsAre("Splash", "MainMenu", "1.Gameplay", "MainMenu"));
    ASSERT_TRUE(r.has("quit")) << "the menu's exit ended the run";
    EXPECT_EQ(r.result.err.find("skipped"), std::string::npos)
        << "every click found its button: " << r.result.err;

    const auto accept = r.first("call", "Accept");
    ASSERT_NE(accept, r.trace.end());
    EXPECT_THAT(sdkRequests(r.trace.begin(), accept), testing::IsEmpty());
    EXPECT_THAT(sdkRequests(accept, r.trace.end()), testing::Not(testing::IsEmpty()))
        << "the accept starts the ads and analytics";
    EXPECT_EQ(stored("PrivacyPolicy"), "1\n");
    EXPECT_EQ(stored("SelectedLevel"), "0\n");
}

TEST_F(FrontEndRun, TheAutoplayersReachALevelsOutcomeFromTheSplash) {
    store("TotalLevelsUnlocked", 1);
    const GameRun r = run({"--autoplay", "--until", "outcome", "--seconds", "900"});
    ASSERT_EQ(r.result.code, 0) << r.result.err;
    EXPECT_THAT(r.scenes(), ElementsAre("Splash", "MainMenu", "1.Gameplay"));
    const auto outcome = r.first("outcome");
    ASSERT_NE(outcome, r.trace.end());
    EXPECT_EQ((*outcome)["level"], 1) << "the highest open level";
    for (const char* operation : {"Accept", "Play", "PlayerrSelect", "DayNightSelect",
                                  "WeatherSelect", "DifficultySelect", "MaprSelect"}) {
        const auto call = r.first("call", operation);
        EXPECT_NE(call, r.trace.end()) << operation;
        EXPECT_LT(call, outcome) << operation;
    }
    EXPECT_EQ(stored("PrivacyPolicy"), "1\n");

    // The level's scene comes in a few frames after the choice (its ten levels take a dozen
    // slices): at 60 frames a second in a window, inside the 300 ms a player waits at most.
    const auto chosen = r.first("call", "selectLevel");
    const auto level = std::find_if(r.trace.begin(), r.trace.end(), [](const json& l) {
        return l["kind"] == "scene" && l["name"] == "1.Gameplay";
    });
    ASSERT_NE(chosen, r.trace.end());
    ASSERT_NE(level, r.trace.end());
    EXPECT_LE((*level)["frame"].get<int64_t>() - (*chosen)["frame"].get<int64_t>(), 18);
}

TEST_F(FrontEndRun, AfterAnOutcomeTheMenuPlayerGoesHomeAndPlaysTheNextOpenLevel) {
    store("PrivacyPolicy", 1);
    store("TotalLevelsUnlocked", 1);
    const GameRun r = run({"--autoplay", "--seconds", "900"});
    ASSERT_EQ(r.result.code, 0) << r.result.err;
    const std::vector<std::string> scenes = r.scenes();
    ASSERT_GE(scenes.size(), 5U) << r.result.err;
    EXPECT_THAT(std::vector<std::string>(scenes.begin(), scenes.begin() + 5),
                ElementsAre("Splash", "MainMenu", "1.Gameplay", "MainMenu", "1.Gameplay"));
    const auto outcome = r.first("outcome");
    ASSERT_NE(outcome, r.trace.end());
    EXPECT_EQ((*outcome)["result"], "complete");
    EXPECT_EQ((*outcome)["level"], 1);
    EXPECT_NE(
        std::find_if(outcome, r.trace.end(),
                     [](const json& l) { return l["kind"] == "call" && l["operation"] == "home"; }),
        r.trace.end());
    EXPECT_EQ(r.first("call", "next"), r.trace.end()) << "home, never next";
    std::vector<int> levels;
    for (const json& line : r.trace) {
        if (line["kind"] == "outcome") {
            levels.push_back(line["level"]);
        }
    }
    ASSERT_GE(levels.size(), 2U) << r.result.err;
    EXPECT_EQ(levels[1], 2) << "level 1's completion opened level 2, played next";
}

// Character 3 owned already, coins for 1 and 2 but not 4: the store player steps right through
// the store, buys the two it can afford on the way, passes over 3 and leaves 4 unbought.
TEST_F(FrontEndRun, TheStorePlayerBuysTheUnownedCharactersItCanAffordInStoreOrder) {
    store("PrivacyPolicy", 1);
    store("UnlockedPlayer3", 1);
    store("TotalCoinsEarned", 3200);
    const GameRun r = run({"--autoplay=store", "--scene", "CharacterStore", "--seconds", "8"});
    ASSERT_EQ(r.result.code, 0) << r.result.err;
    int purchases = 0;
    for (const json& line : r.trace) {
        purchases += line["kind"] == "call" && line["operation"] == "buyProduct" ? 1 : 0;
    }
    EXPECT_EQ(purchases, 2) << "no press of buy that the balance does not cover";
    EXPECT_EQ(stored("UnlockedPlayer1"), "1\n");
    EXPECT_EQ(stored("UnlockedPlayer2"), "1\n");
    EXPECT_EQ(stored("UnlockedPlayer4"), "") << "5000 is more than the 200 left";
    EXPECT_EQ(stored("TotalCoinsEarned"), "200\n");
}

// [SECTION] In a window

class FrontEndWindow : public FrontEndRun {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display; ./test starts Xvfb for these, or set DISPLAY";
        }
    }

    // `convoy play` from the splash with `script`, the screenshot at `at` seconds; the screenshot's
    // trace line, or null.
    json screenshot(const std::string& script, double at, double seconds) {
        dir.write("input.json", script);
        const fs::path trace = dir.path() / "trace.jsonl";
        ConvoyResult r;
        {
            testing_support::DisplayLock turn;
            r = testing_support::runConvoy(
                dir.path(),
                {"play", "--windowed", "1280x720", "--data-dir", data().string(), "--seconds",
                 std::to_string(seconds), "--screenshot", "shot.png", "--at", std::to_string(at),
                 "--trace", trace.string(), "--input", "input.json", "--ads-fill", "0"},
                {"CONVOY_ASSETS=" CONVOY_ASSETS, "ASAN_OPTIONS=detect_leaks=0"});
        }
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("skipped"), std::string::npos) << r.err;
        std::istringstream lines(readFile(trace));
        for (std::string line; std::getline(lines, line);) {
            json j = json::parse(line);
            if (j["kind"] == "screenshot") {
                return j;
            }
        }
        return nullptr;
    }
};

// The labels a screenshot line lists, and how many buttons' images it shows.
std::vector<std::string> textsOf(const json& shot) {
    std::vector<std::string> texts;
    for (const json& t : shot["texts"]) {
        texts.push_back(t["text"]);
    }
    return texts;
}

size_t imagesOf(const json& shot) {
    return shot["ui"].size();
}

// The clicks from the main menu's start to level selection.
const char* const kToLevelSelection = R"x(
  { "afterScene": "MainMenu", "within": 15, "at": 1.5, "click": "MainMenu_Manager.Play()" },
  { "at": 3, "click": "ExtraScreens.PlayerrSelect()" },
  { "at": 4.5, "click": "ExtraScreens.DayNightSelect()" },
  { "at": 6, "click": "ExtraScreens.WeatherSelect()" },
  { "at": 7.5, "click": "ExtraScreens.DifficultySelect()" },
  { "at": 9, "click": "ExtraScreens.MaprSelect()" })x";

// A first start in a window, then two more on the same data directory: the menu after the
// consent, level selection and the store, each by the clicks a player makes, each screenshot's
// line saying what the screen shows. The splash holds 4 s before the menu.
TEST_F(FrontEndWindow, TheMenuLevelSelectionAndStoreShowTheirButtonsAndTexts) {
    store("TotalLevelsUnlocked", 1);
    store("TotalCoinsEarned", 1234);
    store("FirstTimeComing_1", 1);

    const json menu = screenshot(R"x({ "actions": [
  { "afterScene": "Splash", "whenActive": "#privacyPolicy", "within": 10, "click": "Splash.Accept()" }
] })x",
                                 6.5, 7);
    ASSERT_FALSE(menu.is_null()) << "no screenshot line";
    EXPECT_THAT(textsOf(menu), testing::Contains("1234")) << menu["texts"];
    EXPECT_GE(imagesOf(menu), 3U) << menu["ui"];

    const json levels =
        screenshot(std::string(R"({ "actions": [)") + kToLevelSelection + "\n] }", 15.5, 16);
    ASSERT_FALSE(levels.is_null()) << "no screenshot line";
    // Levels 0 and 1 are open, so the third button shows its lock.
    EXPECT_THAT(textsOf(levels), testing::IsSupersetOf({"1234", "LOCKED"})) << levels["texts"];
    EXPECT_GE(imagesOf(levels), 3U) << levels["ui"];

    const json shop = screenshot(R"x({ "actions": [
  { "afterScene": "MainMenu", "within": 15, "at": 1.5, "click": "MainMenu_Manager.GotoShop()" },
  { "at": 3, "click": "SceneLink.load(\"CharacterStore\")" }
] })x",
                                 10.5, 11);
    ASSERT_FALSE(shop.is_null()) << "no screenshot line";
    EXPECT_THAT(textsOf(shop), testing::Contains("1234")) << shop["texts"];
    EXPECT_GE(imagesOf(shop), 3U) << shop["ui"];
}

} // namespace
