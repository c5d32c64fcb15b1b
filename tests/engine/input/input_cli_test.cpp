// `convoy run` with the options of the input, the screen and the device, run as a separate
// process: a script that plays a scene, and the one line (with exit 2) for each bad value.

#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;
using testing_support::TempDir;

using Result = testing_support::ConvoyResult;

// Reads the bytes as they are, without line-end conversion. A file that cannot be opened gives an
// empty string, not an error.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a small project into a temporary folder for each test and starts the program on it.
// Everything a test learns comes through the exit code, the error output and the trace file.
class RunOptionsCli : public testing::Test {
protected:
    RunOptionsCli() {
        // Menu is the only scene in the build, so it is the one that the runs play and the one the
        // wait tests name.
        dir.write("assets/build.json", R"({ "scenes": ["Menu"] })");
        // A button in the top right corner of the screen, whatever its size, and a door that
        // its click closes.
        dir.write("assets/scenes/Menu.json", R"({ "objects": [
  { "id": "canvas", "components": [ { "kind": "Canvas" } ], "children": [
    { "id": "corner", "components": [
      { "kind": "UiRect", "minAnchor": [1, 1], "maxAnchor": [1, 1], "pivot": [1, 1],
        "size": [100, 100] },
      { "kind": "Button",
        "onClick": [ { "target": "#door", "call": "setActive", "args": [false] } ] } ] } ] },
  { "id": "door" }
] })");
    }

    // Puts the subcommand and the shared options in front of the test's own, so the test's options
    // come last on the command line. The list is taken by value because it is changed here.
    Result run(std::vector<std::string> args) const {
        args.insert(args.begin(),
                    {"run", "--headless", "--assets", (dir.path() / "assets").string(),
                     "--data-dir", (dir.path() / "data").string()});
        return testing_support::runConvoy(dir.path(), args);
    }

    // The frames of the trace's lines of one kind.
    std::vector<std::string> traced(const std::string& kind) const {
        // Always reads t.jsonl, so a test must pass that very path as --trace before it calls
        // this. The file holds one JSON object per line, each with a "kind". Every match becomes
        // "frame target operation"; an absent target or operation leaves an empty text but keeps
        // its space.
        std::vector<std::string> out;
        std::istringstream in(readFile(dir.path() / "t.jsonl"));
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            if (j["kind"] == kind) {
                out.push_back(std::to_string(j["frame"].get<int>()) + " " + j.value("target", "") +
                              " " + j.value("operation", ""));
            }
        }
        return out;
    }

    // Holds the project, the data folder, the input scripts and the trace of one test.
    TempDir dir;
};

TEST_F(RunOptionsCli, AnInputScriptClicksOnTheScreenItIsGiven) {
    // The point lies 5 pixels in from the top right corner of a 1080x2340 screen, well within the
    // button of 100 by 100 there.
    dir.write("tap.json", R"({ "actions": [ { "at": 0.5, "pointerDown": [1075, 2335] },
                                             { "at": 0.5, "pointerUp": [1075, 2335] } ] })");
    const std::string script = (dir.path() / "tap.json").string();
    const std::string trace = (dir.path() / "t.jsonl").string();

    // On the default 1280 x 720 screen the point is off the screen: nothing is clicked.
    Result r = run({"--input", script, "--seconds", "1", "--trace", trace});
    EXPECT_EQ(r.code, 0) << r.err;
    // The run must still end with code 0: a click that hits nothing is not an error.
    EXPECT_THAT(traced("call"), testing::IsEmpty());

    // The same script now hits the button. The safe area ends at 80 + 2160 = 2240, below the point
    // at 2335, so the click also shows that the area does not move this canvas or block its input.
    r = run({"--input", script, "--seconds", "1", "--trace", trace, "--screen", "1080x2340",
             "--safe-area", "0,80,1080,2160", "--offline", "--memory-mb", "2048"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Half a second is frame 30, at 60 frames a second. Press and release share that frame, and
    // the button's own steps must be traced before the call that its click makes.
    EXPECT_THAT(traced("call"),
                testing::ElementsAre("30 #corner:Button press", "30 #corner:Button release",
                                     "30 #corner:Button click", "30 #door setActive"));
}

TEST_F(RunOptionsCli, ABadScriptIsOneLineWithItsFileAndLineAndExit2) {
    // The bad entry is on the second line of the script, which is the line the message has to
    // name.
    dir.write("bad.json", "{ \"actions\": [\n  { \"at\": 1, \"click\": \"corner\" }\n] }");
    const std::string script = (dir.path() / "bad.json").string();
    const Result r = run({"--input", script});
    EXPECT_EQ(r.code, 2);
    // Compares the whole error output, so nothing may follow the message. A bad script gets no
    // usage text, unlike a bad option value.
    EXPECT_EQ(r.err,
              "convoy: " + script + ":2: click: expected an object \"#id\", found 'corner'\n");
    // A script that does not exist ends with the same code as a faulty one.
    const Result missing = run({"--input", (dir.path() / "none.json").string()});
    EXPECT_EQ(missing.code, 2);
    EXPECT_THAT(missing.err, testing::EndsWith("none.json: no such file\n"));
}

// Holds the arguments and how the message must begin, without the "convoy: " prefix. Only the
// start is compared, so a case may stop before the end of a long message.
struct BadValue {
    std::vector<std::string> args;
    const char* line;
};

// Covers wrong shapes, values out of range, missing values, and a value given to an option that
// takes none: "yes" after --offline is read as an option of its own.
TEST_F(RunOptionsCli, ABadValueIsOneLineAndTheUsageAndExit2) {
    const BadValue cases[] = {
        {{"--screen", "1080"}, "--screen expects WIDTHxHEIGHT in pixels, both from 1 to 16384"},
        {{"--screen", "0x720"}, "--screen expects WIDTHxHEIGHT"},
        {{"--screen", "1280x-1"}, "--screen expects WIDTHxHEIGHT"},
        {{"--screen", "1280x720x3"}, "--screen expects WIDTHxHEIGHT"},
        {{"--safe-area", "0,0,100"}, "--safe-area expects X,Y,WIDTH,HEIGHT"},
        {{"--safe-area", "0,0,0,100"}, "--safe-area expects X,Y,WIDTH,HEIGHT"},
        {{"--safe-area", "-1,0,100,100"}, "--safe-area expects X,Y,WIDTH,HEIGHT"},
        {{"--safe-area", "0,0,100,100,5"}, "--safe-area expects X,Y,WIDTH,HEIGHT"},
        {{"--safe-area", "0,80,1080,2160"},
         "--safe-area 0,80,1080,2160 reaches past the 1280x720 screen"},
        // The screen may come after the safe area that fits it.
        {{"--safe-area", "0,80,1080,2200", "--screen", "1080x2240"},
         "--safe-area 0,80,1080,2200 reaches past the 1080x2240 screen"},
        {{"--memory-mb", "0"}, "--memory-mb expects a whole number of megabytes from 1 to"},
        {{"--memory-mb", "2.5"}, "--memory-mb expects a whole number"},
        {{"--input"}, "--input needs a value"},
        {{"--offline", "yes"}, "unknown option for run: 'yes'"},
        {{"--ads-fill", "2"}, "--ads-fill expects a rate from 0 to 1, got '2'"},
        {{"--ads-latency", "soon"},
         "--ads-latency expects a number of seconds from 0 to 3600, got 'soon'"},
        {{"--ads-display-fail"}, "--ads-display-fail needs a value"},
    };
    // Each case is a process of its own; the trace names its arguments when a check fails.
    for (const BadValue& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_THAT(r.err, StartsWith(std::string("convoy: ") + c.line));
        EXPECT_THAT(r.err, HasSubstr("\nusage:\n"));
    }
    // The counterpart that must pass: 80 + 2160 = 2240 fits in 2340, though it would not fit the
    // default height of 720. So the area is checked against the final screen, not at the moment
    // its option is read.
    EXPECT_EQ(run({"--safe-area", "0,80,1080,2160", "--screen", "1080x2340", "--frames", "1"}).code,
              0);
}

} // namespace

namespace {

// Uses the same project and helpers; it only gives these tests their own suite name.
class WaitCli : public RunOptionsCli {};

TEST_F(WaitCli, AWaitThatRunsOutEndsTheRunWithOneLineAndExit4) {
    // The second wait is on the script's third line, hence ":3:" below. Menu has already started
    // by then, and that start does not count: the wait is for a new one, which never comes.
    dir.write("wait.json", R"({ "actions": [
  { "whenActive": "#corner", "within": 1, "click": "#corner" },
  { "afterScene": "Menu", "within": 0.5, "keyDown": "A" }
] })");
    const std::string script = (dir.path() / "wait.json").string();
    const Result r = run({"--input", script, "--seconds", "10"});
    // A wait that runs out has a code of its own, apart from the 2 for bad input, and it ends the
    // run long before the 10 seconds asked for.
    EXPECT_EQ(r.code, 4);
    // The line break in front makes sure the message starts a line of its own, while other output
    // may come before it.
    EXPECT_THAT(r.err, testing::EndsWith("\nconvoy: " + script +
                                         ":3: waited 0.5 s (within) for a start of scene 'Menu'; "
                                         "the run ends\n"));
    // The click happened: the wait for an active object was over at once.
    EXPECT_EQ(run({"--input", script, "--seconds", "0.4"}).code, 0);
}

TEST_F(WaitCli, ABoundClickThatNoButtonMakesIsAWarningAndAnUnknownOperationExit2) {
    // The raw string needs the js delimiter, because the text itself contains a closing
    // parenthesis followed by a quote, which would end a plain one. The first click names a call
    // instead of an object: the operation exists, but no button in Menu is bound to it.
    dir.write("call.json", R"js({ "actions": [
  { "at": 0.1, "click": "Text.setText(\"gone\")" },
  { "at": 0.2, "click": "#corner" }
] })js");
    const std::string trace = (dir.path() / "t.jsonl").string();
    Result r =
        run({"--input", (dir.path() / "call.json").string(), "--seconds", "1", "--trace", trace});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("no active button's click makes that call; skipped"));
    // The script goes on after the skipped click: 0.2 s is frame 12, where the second click still
    // closes the door.
    EXPECT_THAT(traced("call"), testing::Contains("12 #door setActive"));

    // A misspelt operation can be told from the script alone, so it is refused with code 2 instead
    // of being skipped with a warning while the scene plays.
    dir.write("bad.json", R"js({ "actions": [ { "click": "Text.setTxt(\"x\")" } ] })js");
    const std::string bad = (dir.path() / "bad.json").string();
    r = run({"--input", bad});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "convoy: " + bad +
                         ":1: click 'Text.setTxt(\"x\")': Text has no operation "
                         "'setTxt'\n");
}

TEST_F(WaitCli, TheDeviceSettingsAndTheListenerVolumeCanBeWatched) {
    const std::string trace = (dir.path() / "t.jsonl").string();
    // Two frames run, yet each value is expected once: a watched value that stays the same is not
    // written again.
    const Result r = run({"--frames", "2", "--trace", trace, "--watch", "device.quality", "--watch",
                          "device.frameRate", "--watch", "device.vSync", "--watch",
                          "device.sleepTimeout", "--watch", "audio.listenerVolume"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> watched;
    std::istringstream in(readFile(trace));
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "watch") {
            // dump() gives the JSON form, so whole numbers appear without a point and the volume,
            // a float, as 1.0.
            watched.push_back(j["watch"].get<std::string>() + "=" + j["value"].dump());
        }
    }
    // The order must be that of the --watch options.
    EXPECT_THAT(watched,
                testing::ElementsAre("device.quality=2", "device.frameRate=-1", "device.vSync=1",
                                     "device.sleepTimeout=-2", "audio.listenerVolume=1.0"));
    // An unknown name is refused with code 2, and the message lists names that can be watched.
    const Result bad = run({"--watch", "device.colour"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_THAT(bad.err, HasSubstr("'timescale' or 'device.quality', ..."));
}

} // namespace
