// The shipped game from its first scene, run headless by the `convoy` binary as a player's device
// would: consent stored by one process, the ad and analytics set-up and the main menu in the next.

#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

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
using json = nlohmann::ordered_json;
using Result = testing_support::ConvoyResult;
using testing_support::runConvoy;
using testing_support::TempDir;

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string,
// so a run that left no trace shows up as failed counts in the test rather than here.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Expects one JSON document to a line. A blank or broken line makes json::parse throw, which fails
// the test; the newline at the end of the file adds no extra entry.
std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

} // namespace

TEST(SplashRun, WithConsentStoredTheSetUpCompletesAndTheMainMenuFollows) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    const std::string trace = (dir.path() / "trace.jsonl").string();
    const std::string watch = "#persistent:AdManager.firebaseLoaded";

    // Consent is stored by a process that has ended before the game starts, so it has to reach the
    // second run through the data folder.
    ASSERT_EQ(
        runConvoy(dir.path(), {"settings", "set", "PrivacyPolicy", "1", "--data-dir", data}).code,
        0);
    const Result run = runConvoy(dir.path(), {"run", "--headless", "--assets", CONVOY_ASSETS,
                                              "--data-dir", data, "--scene", "Splash", "--seconds",
                                              "20", "--trace", trace, "--watch", watch});
    ASSERT_EQ(run.code, 0) << run.err;

    int initialised = 0;
    std::vector<json> watched;
    std::vector<std::string> scenes;
    for (const json& line : jsonLines(readFile(trace))) {
        // value() supplies a default for ad lines that carry no "event"; operator[] on a const
        // object needs the key to be there.
        if (line["kind"] == "ad" && line.value("event", "") == "initialised") {
            ++initialised;
        } else if (line["kind"] == "watch" && line["watch"] == watch) {
            watched.push_back(line["value"]);
        } else if (line["kind"] == "scene") {
            scenes.push_back(line["name"]);
        }
    }
    EXPECT_EQ(initialised, 1);
    // The match is exact: a first reading of false, then one change to true. A flag already set at
    // the start, or one that flickers, would fail.
    EXPECT_THAT(watched, testing::ElementsAre(false, true));
    EXPECT_THAT(scenes, testing::ElementsAre("Splash", "MainMenu"));
    EXPECT_THAT(run.err, testing::HasSubstr("Initialized called"));
}
