// A first start of the shipped game by every way in: each scene of the build list, and plain
// `convoy`'s headless demo, from a fresh data directory where no consent is stored. Nothing may
// reach the ad network, the push service or analytics (an event dropped because data collection
// is off is allowed: it never leaves the game).

#include "app/play.h"
#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <algorithm>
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
using testing_support::ConvoyResult;
using testing_support::runConvoy;
using testing_support::TempDir;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<json> traceLines(const fs::path& file) {
    std::vector<json> lines;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

std::vector<std::string> buildScenes() {
    return json::parse(readFile(fs::path(CONVOY_ASSETS) / "build.json"))["scenes"];
}

struct FirstStart {
    ConvoyResult result;
    std::vector<json> trace;
};

FirstStart firstStart(const TempDir& dir, std::vector<std::string> args) {
    const fs::path trace = dir.path() / "trace.jsonl";
    args.insert(args.end(), {"--trace", trace.string()});
    FirstStart start;
    start.result = runConvoy(dir.path(), args, {"CONVOY_ASSETS=" CONVOY_ASSETS});
    start.trace = traceLines(trace);
    return start;
}

// The lines of a trace that reached an SDK.
std::vector<std::string> reachedAnSdk(const std::vector<json>& trace) {
    std::vector<std::string> reached;
    for (const json& line : trace) {
        const std::string kind = line["kind"];
        const bool sdk = kind == "ad" || kind == "push" || kind == "analytics";
        if (sdk && !line.value("dropped", false)) {
            reached.push_back(line.dump());
        }
    }
    return reached;
}

int countLogged(const std::vector<json>& trace, const std::string& fragment) {
    int n = 0;
    for (const json& line : trace) {
        n += line["kind"] == "log" &&
             line["text"].get<std::string>().find(fragment) != std::string::npos;
    }
    return n;
}

} // namespace

TEST(ConsentRun, EveryBuildSceneStartedWithoutConsentReachesNoSdk) {
    const std::vector<std::string> scenes = buildScenes();
    ASSERT_THAT(scenes, testing::Contains("1.Gameplay"));
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        TempDir dir;
        const FirstStart start =
            firstStart(dir, {"run", "--headless", "--data-dir", (dir.path() / "data").string(),
                             "--scene", scene, "--seconds", "15"});
        ASSERT_EQ(start.result.code, 0) << start.result.err;
        EXPECT_THAT(reachedAnSdk(start.trace), testing::IsEmpty());
        if (scene == "1.Gameplay") {
            // The objective dialog asked for its banners; the wrapper dropped them.
            EXPECT_EQ(countLogged(start.trace, "Show_GamePlay_BannerAd dropped"), 1);
        }
    }
}

// The demo starts at the splash on a store with no consent: the menu player's accept comes
// before any request reaches an SDK, and the level it picks is played to its outcome.
TEST(ConsentRun, PlainConvoysDemoReachesNoSdkBeforeItAcceptsAndPlaysALevelToItsOutcome) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    // The demo's store holds only the highest open level.
    ASSERT_EQ(runConvoy(dir.path(), {"settings", "set", "TotalLevelsUnlocked", "1", "--data-dir",
                                     data.string()})
                  .code,
              0);
    const FirstStart start = firstStart(dir, app::demoRunArguments(data));
    ASSERT_EQ(start.result.code, 0) << start.result.err;

    const auto accept = std::find_if(start.trace.begin(), start.trace.end(), [](const json& l) {
        return l["kind"] == "call" && l["operation"] == "Accept";
    });
    ASSERT_NE(accept, start.trace.end()) << "the splash's consent was accepted";
    EXPECT_THAT(reachedAnSdk({start.trace.begin(), accept}), testing::IsEmpty());
    const auto outcome = std::find_if(accept, start.trace.end(),
                                      [](const json& l) { return l["kind"] == "outcome"; });
    ASSERT_NE(outcome, start.trace.end()) << "the demo played its level to an outcome";
    EXPECT_EQ((*outcome)["level"], 1);
}
