// The template scenes run by the `convoy` binary from a fresh data directory: the shipped tour
// from the splash to the exit panel's yes, nothing sent before the consent, the keys the tour
// leaves, and the check of a scene name that names no scene of the build.

#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using Result = testing_support::ConvoyResult;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::runConvoy;
using testing_support::TempDir;

// Reads a trace of one JSON value per line. A file that cannot be opened gives an empty list, so a
// loop over it checks nothing.
std::vector<json> traceOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<json> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

// Lines by which something left the game: a call to the ad network, or an analytics call or event
// that was not dropped.
bool outgoing(const json& line) {
    // The line is const, and operator[] on a const object requires the key to exist. Optional keys
    // are therefore tested with contains().
    if (line["kind"] == "ad") {
        return line.contains("call");
    }
    if (line["kind"] == "analytics") {
        // An event line counts when it has no "dropped" key: {"event": "x"} went out, while the
        // same line with "dropped" stayed in the game.
        return line.contains("call") || (line.contains("event") && !line.contains("dropped"));
    }
    return false;
}

// One temporary directory with one data directory in it. Successive runs on the same object share
// the stored settings, so a later run starts from what an earlier one saved.
struct TemplateRun {
    TempDir dir;
    std::string data = (dir.path() / "data").string();
    std::string trace;

    // Each run writes its trace to `trace`.
    Result run(const std::string& scene, const std::string& seconds, const std::string& input) {
        // Named after the scene, so runs of two scenes keep separate traces, while a second run of
        // the same scene takes the same path again.
        trace = (dir.path() / (scene + ".jsonl")).string();
        return runConvoy(dir.path(), {"run", "--headless", "--assets", CONVOY_ASSETS, "--scene",
                                      scene, "--seconds", seconds, "--data-dir", data, "--trace",
                                      trace, "--input", input});
    }
    // Asks the binary itself for the stored keys, so the test does not depend on how the store is
    // laid out on disk.
    std::vector<std::string> keys() {
        const Result list = runConvoy(dir.path(), {"settings", "list", "--data-dir", data});
        EXPECT_EQ(list.code, 0) << list.err;
        std::vector<std::string> names;
        std::istringstream in(list.out);
        for (std::string line; std::getline(in, line);) {
            // A key may contain spaces, so the line is cut at the type word and not at the first
            // space: "Privacy Policy Accepted integer 1" gives "Privacy Policy Accepted". A line
            // with neither type word is kept whole.
            const size_t type =
                line.rfind(line.find(" integer ") != std::string::npos ? " integer " : " float ");
            names.push_back(line.substr(0, type));
        }
        return names;
    }
};

} // namespace

TEST(ToolKitRun, TheTourGoesThroughEveryScreenAndEndsByTheExitPanelsYes) {
    TemplateRun t;
    const Result run =
        t.run("ToolKit_Splash", "300", std::string(CONVOY_ASSETS) + "/inputs/toolkit-tour.json");
    ASSERT_EQ(run.code, 0) << run.err;

    std::vector<std::string> scenes;
    std::vector<std::string> screens;
    // -1 means not seen yet.
    int acceptFrame = -1;
    int firstOutgoing = -1;
    for (const json& line : traceOf(t.trace)) {
        const int frame = line["frame"];
        if (line["kind"] == "scene") {
            scenes.push_back(line["name"]);
        } else if (line["kind"] == "call" &&
                   line["operation"] == "ToolKit_Splash_Privay_Policy_Accept_Btn") {
            acceptFrame = frame;
        } else if (line["kind"] == "analytics" && line.contains("params") &&
                   line["event"] != "ad_impression") {
            // Screen events are told from other analytics lines by having "params" and not being
            // "ad_impression".
            screens.push_back(line["event"]);
        } else if (line["kind"] == "log") {
            // A log line of another level than info fails the tour.
            EXPECT_EQ(line["level"], "info") << line.dump();
        }
        // A separate test and not another else branch, because an analytics line can be a screen
        // event and an outgoing one at once.
        if (outgoing(line) && firstOutgoing < 0) {
            firstOutgoing = frame;
        }
    }
    EXPECT_THAT(scenes, ElementsAre("ToolKit_Splash", "ToolKit_MainMenu"));
    // Without this check, a tour with no consent and nothing sent would leave both at -1 and pass
    // the comparison below.
    ASSERT_GE(acceptFrame, 0);
    // Sending in the very frame of the consent is allowed. If nothing is sent at all, -1 fails
    // here, so the tour must also show that something goes out after the consent.
    EXPECT_GE(firstOutgoing, acceptFrame) << "nothing leaves before the consent";
    // The tour looks at the settings, opens the exit panel and comes back, goes forward to the
    // garage, returns through the same screens in reverse and opens the exit panel again.
    EXPECT_THAT(screens,
                ElementsAre("Main_Menu_Screen", "Setting_Screen", "Main_Menu_Screen", "Exit_Screen",
                            "Main_Menu_Screen", "Mode_Screen", "Weather_Screen",
                            "Enviorment_Screen", "Difficulity_Screen", "Garage_Screen",
                            "Difficulity_Screen", "Enviorment_Screen", "Weather_Screen",
                            "Mode_Screen", "Main_Menu_Screen", "Exit_Screen"));
    // The trace ends with the quit, so the run did not merely use up its 300 s.
    EXPECT_EQ(traceOf(t.trace).back()["kind"], "quit");

    EXPECT_THAT(t.keys(), testing::UnorderedElementsAre("levelselection", "Privacy Policy Accepted",
                                                        "PrivacyPolicy", "Mode", "Weather",
                                                        "Enviorment", "Difficulity", "Controls",
                                                        "Quality", "Music", "Sound", "TotalScore"));
}

TEST(ToolKitRun, BothScenesFromAFreshStoreSendNothingWithoutConsent) {
    TemplateRun t;
    const fs::path input = t.dir.write("press-ads.json", R"({ "actions": [
        { "at": 1, "click": "#exit" }, { "at": 2, "click": "#exitNo" },
        { "at": 3, "click": "#play" } ] })");
    const fs::path none = t.dir.write("none.json", R"({"actions": []})");
    // The first element spells out std::pair so that the list's type can be deduced. The main menu
    // runs first, on the empty store, and the splash then runs on the same data directory, without
    // input.
    for (const auto& [scene, script] :
         {std::pair{"ToolKit_MainMenu", input}, {"ToolKit_Splash", none}}) {
        ASSERT_EQ(t.run(scene, "20", script.string()).code, 0) << scene;
        for (const json& line : traceOf(t.trace)) {
            EXPECT_FALSE(outgoing(line)) << scene << ": " << line.dump();
        }
    }
    // Checked after both runs: neither has stored a consent key.
    EXPECT_THAT(t.keys(), ElementsAre("Quality", "levelselection"));
}

TEST(ToolKitRun, CheckReportsASceneNameThatNamesNoSceneOfTheBuild) {
    TempDir dir;
    const fs::path scene = dir.write("Lost.json", R"({ "objects": [
  { "id": "splash", "name": "Splash",
    "components": [ { "kind": "ToolKit_Splash",
                      "splash_SceneName": "ToolKit_MainMenus" } ] },
  { "id": "good", "name": "Good",
    "components": [ { "kind": "ToolKit_Splash", "splash_SceneName": "ToolKit_MainMenu" } ] }
] })");
    const Result check =
        runConvoy(dir.path(), {"check", "--assets", CONVOY_ASSETS, scene.string()});
    EXPECT_EQ(check.code, 1);
    EXPECT_THAT(check.out, HasSubstr("Lost.json:4: Splash: ToolKit_Splash.splash_SceneName: no "
                                     "scene \"ToolKit_MainMenus\" in the build's list"));
    EXPECT_THAT(check.out, testing::Not(HasSubstr("Good")));
}
