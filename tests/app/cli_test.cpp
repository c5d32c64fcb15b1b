// The `convoy` command line, run as a separate process the way a player, a designer or a script
// runs it: exit codes, what goes to standard output and error, and what one process leaves for
// the next (the settings store).

#include "tests/support/convoy_process.h"
#include "tests/support/display_lock.h"
#include "tests/support/runtime_fixture.h"

#include <cstdio>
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
using json = nlohmann::ordered_json;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing_support::TempDir;
using Result = testing_support::ConvoyResult;

// A file that does not open gives an empty string here, not an error, so a trace that was never
// written shows up later as a list with no lines. Binary mode keeps the bytes as the program wrote
// them.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A final newline adds no empty line: "a\n" and "a" both give one entry, and "" gives none. A
// blank line in the middle does count. Tests that expect exactly one line of error output rest on
// this.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Throws when a line is not valid JSON, which fails the calling test, so reading the trace already
// checks that each line is an object of its own. The ordered json type keeps the keys in the order
// they were written.
std::vector<json> readTrace(const fs::path& file) {
    std::vector<json> lines;
    for (const std::string& line : linesOf(readFile(file))) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

// An assets folder (build list: "Intro", "1.Gameplay", "Broken"), a data folder and a home for
// $XDG_DATA_HOME, all in a fresh temp directory that is also the working directory of the runs.
class Cli : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so no test sees the settings, traces or extra
    // scenes of another. Only the assets folder is filled here; the data and $XDG_DATA_HOME
    // folders are left for the program to create.
    Cli() {
        dir.write("assets/build.json", R"({ "scenes": ["Intro", "1.Gameplay", "Broken"] })");
        // The door gives no "active" key and the gate gives false, which lets the watch test see
        // both the default and a stored value.
        dir.write("assets/scenes/Intro.json", R"({ "objects": [
  { "id": "door", "name": "Door" },
  { "id": "gate", "name": "Gate", "active": false }
] })");
        dir.write("assets/scenes/1.Gameplay.json", R"({ "objects": [ { "id": "road" } ] })");
        dir.write("assets/scenes/Broken.json", R"({ "objects": [
  { "id": "a", "name": "A", "colour": 1 }
] })");
    }

    fs::path assets() const { return dir.path() / "assets"; }
    fs::path data() const { return dir.path() / "data"; }
    fs::path xdg() const { return dir.path() / "xdg"; }

    // Runs the built binary with `args`, standard input empty, and waits for it to end.
    Result run(const std::vector<std::string>& args) const {
        // The child's working directory is dir, so a relative path such as "t.jsonl" lands where
        // the tests then read it. Settings go under xdg() unless the arguments name another place
        // with --data-dir.
        return testing_support::runConvoy(dir.path(), args,
                                          {"CONVOY_ASSETS", "XDG_DATA_HOME=" + xdg().string()});
    }

    // A run of a few frames in the test's assets and data folders.
    Result runGame(std::vector<std::string> args) const {
        // The command has to come first, so the fixed part goes in front of the caller's options:
        // {"--frames", "2"} becomes run --headless --assets A --data-dir D --frames 2. The vector
        // is taken by value, so the caller's list stays as it was.
        args.insert(args.begin(), {"run", "--headless", "--assets", assets().string(), "--data-dir",
                                   data().string()});
        return run(args);
    }

    // Puts the action straight after the command and the folder at the end: {"get", "volume"}
    // becomes settings get volume --data-dir D. Every call in a test shares one store, the same
    // one runGame uses, so later calls see what earlier ones wrote.
    Result settings(std::vector<std::string> args) const {
        args.insert(args.begin(), "settings");
        args.insert(args.end(), {"--data-dir", data().string()});
        return run(args);
    }

    TempDir dir;
};

// How the usage text starts, wherever it is printed.
const std::string kUsage = "usage:\n  convoy run ";

// [SECTION] run

struct StatsCase {
    // The options that end the run. The two expected values below are text, because they are
    // compared with the printed digits, rounding included.
    std::vector<std::string> limits;
    const char* frames;
    const char* gameSeconds;
};

// The first check fixes the form of the whole line, the second the two values that do not depend
// on the machine. Wall time, frame rate, launch time and memory vary from run to run, so only
// their format is checked.
TEST_F(Cli, RunStatsPrintsOneLineOfTheDocumentedShape) {
    // Game time advances by 1/60 s a frame whatever the real speed: 3 frames give 0.050, 0.5 s
    // takes 30 frames, and 10 frames give 0.1667, printed as 0.167. In the third case 1 s would
    // need 60 frames, so the limit of 10 is reached first.
    const StatsCase cases[] = {
        {{"--frames", "3"}, "3", "0.050"},
        {{"--seconds", "0.5"}, "30", "0.500"},
        // The first limit reached ends the run.
        {{"--seconds", "1", "--frames", "10"}, "10", "0.167"},
        {{"--frames", "0"}, "0", "0.000"},
    };
    // POSIX extended syntax, as testing::MatchesRegex reads it on this platform.
    const std::string shape =
        "frames=[0-9]+ game_s=[0-9]+\\.[0-9]{3} wall_s=[0-9]+\\.[0-9]{3} "
        "fps=[0-9]+\\.[0-9] launch_ms=[0-9]+\\.[0-9] peak_mb=[0-9]+\\.[0-9] "
        "paused_frames=[0-9]+ rays=[0-9]+ sight_rays=[0-9]+ vip_hits=[0-9]+ shots=[0-9]+ "
        "objects=[0-9]+\n";
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.limits));
        auto args = c.limits;
        args.emplace_back("--stats");
        const Result r = runGame(args);
        EXPECT_EQ(r.code, 0) << r.err;
        // MatchesRegex must match the whole output, so a second line or a lost final newline fails
        // here. It is an ASSERT because the scan below needs text of this form.
        ASSERT_THAT(r.out, testing::MatchesRegex(shape));
        // 31 characters and the closing zero fill each buffer, which is why the scan reads with
        // %31s.
        char frames[32] = {};
        char gameSeconds[32] = {};
        ASSERT_EQ(std::sscanf(r.out.c_str(), "frames=%31s game_s=%31s", frames, gameSeconds), 2);
        EXPECT_STREQ(frames, c.frames);
        EXPECT_STREQ(gameSeconds, c.gameSeconds);
    }
    // Without --stats a run prints nothing.
    EXPECT_EQ(runGame({"--frames", "2"}).out, "");
}

struct SceneCase {
    // Empty stands for leaving --scene out, which loads the first scene of the build list.
    std::string scene;
    // The name the "scene" trace line gives.
    const char* loaded;
};

// A name in the list is used whole, dot included, while a file outside it is named after the file
// without its folder and extension: elsewhere/Side.json gives "Side".
TEST_F(Cli, SceneIsTakenFromTheBuildListByNameElseFromAFile) {
    const auto outside = dir.write("elsewhere/Side.json", R"({ "objects": [] })");
    const SceneCase cases[] = {
        {"", "Intro"},
        {"1.Gameplay", "1.Gameplay"},
        {"Intro", "Intro"},
        {outside.string(), "Side"},
        // Relative to the working directory.
        {"elsewhere/Side.json", "Side"},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.scene);
        std::vector<std::string> args{"--frames", "1", "--trace", "t.jsonl"};
        // An empty value must not be passed on: --scene "" is an error of its own, not the
        // default.
        if (!c.scene.empty()) {
            args.insert(args.end(), {"--scene", c.scene});
        }
        const Result r = runGame(args);
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<std::string> scenes;
        // Every case writes to the same t.jsonl, so a run has to replace the old trace. If it
        // added to it, the second case would find two scene lines.
        for (const json& line : readTrace(dir.path() / "t.jsonl")) {
            if (line["kind"] == "scene") {
                scenes.push_back(line["name"]);
            }
        }
        // Matches the full list, so it also shows that the scene is loaded once and no other scene
        // comes before it.
        EXPECT_THAT(scenes, ElementsAre(c.loaded));
    }
}

// These arguments are well formed but cannot be carried out, so the answer is a single line
// without the usage text, unlike the malformed ones in
// BadArgumentsExitTwoWithTheProblemAndTheUsage. For watches it is the form and the property that
// are refused: "#ghost.active", whose object does not exist, is accepted in the watch test and
// reads as null.
TEST_F(Cli, RunRefusesWhatItCannotDoInOneLineWithExitTwo) {
    const std::vector<std::string> cases[] = {
        {"--scene", "Nowhere"},
        // A dotted list name is a name, not a file with an extension to drop.
        {"--scene", "1"},
        {"--watch", "#door.speed"},
        {"--watch", "door"},
        {"--trace", (dir.path() / "no-such-dir" / "t.jsonl").string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        // No case gives a limit of frames or seconds, so the refusal has to come before play
        // starts. An argument accepted by mistake would leave the run going with nothing to end
        // it.
        const Result r = runGame(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        // Counting lines is what tells this refusal from one that prints the usage as well.
        ASSERT_EQ(linesOf(r.err).size(), 1U) << r.err;
        EXPECT_THAT(r.err, StartsWith("convoy: "));
    }
    EXPECT_EQ(runGame({"--scene", "Nowhere"}).err,
              "convoy: --scene 'Nowhere' is neither a scene of the build's list nor a file\n");
}

// Exit code 1 means the content is bad, 2 that the request is. Standard output stays empty
// although --stats is given, so the run ends before it would print its figures.
TEST_F(Cli, SceneWithErrorsEndsTheRunWithExitOneAndItsLines) {
    const Result r = runGame({"--scene", "Broken", "--frames", "5", "--stats"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The form is file, line, object name, key, problem. Only the start of the problem is
    // compared; the full sentence is checked in CheckReportsEveryProblemOnceAndExitsOne.
    EXPECT_THAT(r.err, HasSubstr((assets() / "scenes" / "Broken.json").string() +
                                 ":2: A: colour: unknown key"));
}

TEST_F(Cli, BadArgumentsExitTwoWithTheProblemAndTheUsage) {
    struct Case {
        // The full command line, command included, because the command itself is wrong in some
        // cases. They therefore go through run, not runGame.
        std::vector<std::string> args;
        // The whole first line after "convoy: ". The check below puts a newline and the usage
        // right behind it, so text left over at the end of the line fails too.
        const char* problem;
    };
    const Case cases[] = {
        {{"fly"}, "unknown command 'fly'"},
        {{"run", "--fast"}, "unknown option for run: '--fast'"},
        {{"run", "--frames", "-1"}, "--frames expects a whole number from 0 to 60000000, got '-1'"},
        {{"run", "--frames", "2.5"},
         "--frames expects a whole number from 0 to 60000000, got '2.5'"},
        {{"run", "--seconds", "soon"},
         "--seconds expects a number of seconds from 0 to 1000000, got 'soon'"},
        {{"run", "--seconds", "-1"},
         "--seconds expects a number of seconds from 0 to 1000000, got '-1'"},
        {{"run", "--seed", "-3"},
         "--seed expects a whole number from 0 to 18446744073709551615, got '-3'"},
        {{"run", "--scene"}, "--scene needs a value"},
        // An empty value is refused, not read as the option left out.
        {{"run", "--scene", ""}, "--scene needs a value, got ''"},
        {{"run", "--trace", ""}, "--trace needs a value, got ''"},
        {{"run", "--data-dir", ""}, "--data-dir needs a value, got ''"},
        {{"settings", "set", "k", "1", "--int", "--float"},
         "--int and --float ask for two types; give one of them"},
        {{"settings", "set", "k", "1", "--float", "--int"},
         "--int and --float ask for two types; give one of them"},
        {{"check", "--fix"}, "unknown option for check: '--fix'"},
        {{"settings"}, "settings needs an action: list, get KEY or set KEY VALUE"},
        {{"settings", "delete", "k"}, "unknown settings action 'delete' (list, get, set)"},
        {{"settings", "get"}, "settings get takes 1 argument"},
        {{"settings", "set", "k"}, "settings set takes 2 arguments"},
        {{"settings", "list", "k"}, "settings list takes 0 arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, StartsWith("convoy: " + std::string(c.problem) + "\n" + kUsage));
    }
    // Refused arguments store nothing.
    EXPECT_EQ(run({"settings", "get", "k"}).code, 1);
}

// Covers what a number parser may accept but a run cannot use: nan, infinities, values too large
// for the type, and values just past an end of the range. The second half then checks that the
// ends themselves are allowed.
TEST_F(Cli, NumbersAreFiniteAndWithinTheirDocumentedRange) {
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // The text stops after the opening quote, and each case adds its value and the closing quote,
    // such as "nan'".
    const std::string seconds = "--seconds expects a number of seconds from 0 to 1000000, got '";
    const std::string rate = " expects a rate from 0 to 1, got '";
    const std::string screen = " expects WIDTHxHEIGHT in pixels, both from 1 to 16384";
    // 1e308 is a finite double far out of range, while 1e400 overflows a double; both must give
    // the same message. 18446744073709551616 is 2^64, one more than an unsigned 64-bit seed can
    // hold, and must be refused, not wrapped round to 0.
    const Case cases[] = {
        {{"run", "--seconds", "nan"}, seconds + "nan'"},
        {{"run", "--seconds", "inf"}, seconds + "inf'"},
        {{"run", "--seconds", "1e308"}, seconds + "1e308'"},
        {{"run", "--seconds", "1e400"}, seconds + "1e400'"},
        {{"run", "--seconds", "1000000.5"}, seconds + "1000000.5'"},
        {{"run", "--frames", "60000001"},
         "--frames expects a whole number from 0 to 60000000, got '60000001'"},
        {{"run", "--seed", "18446744073709551616"},
         "--seed expects a whole number from 0 to 18446744073709551615, got "
         "'18446744073709551616'"},
        {{"run", "--memory-mb", "1048577"},
         "--memory-mb expects a whole number of megabytes from 1 to 1048576, got '1048577'"},
        {{"run", "--ads-fill", "nan"}, "--ads-fill" + rate + "nan'"},
        {{"run", "--ads-display-fail", "-0.1"}, "--ads-display-fail" + rate + "-0.1'"},
        {{"run", "--ads-latency", "inf"},
         "--ads-latency expects a number of seconds from 0 to 3600, got 'inf'"},
        {{"run", "--screen", "16385x720"}, "--screen" + screen},
        {{"run", "--safe-area", "0,0,nan,720"}, "--safe-area expects X,Y,WIDTH,HEIGHT"},
        {{"play", "--screenshot", "a.png", "--at", "nan"},
         "--at expects a number of seconds from 0 to 1000000, got 'nan'"},
        {{"play", "--screenshot", "a.png", "--at", "1e308"},
         "--at expects a number of seconds from 0 to 1000000, got '1e308'"},
        {{"play", "--windowed", "320x16385"}, "--windowed" + screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // A limit of no time after the value, so that a value taken ends the run at once rather
        // than never.
        auto args = c.args;
        // In the --seconds cases the option now appears twice. The first value must still be
        // refused with its own message; the later 0 may not hide it.
        args.insert(args.end(), {"--seconds", "0"});
        const Result r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        // No newline is required after the problem, unlike in the test above, so a case may give
        // just the start of the line.
        EXPECT_THAT(r.err, StartsWith("convoy: " + c.problem));
        EXPECT_THAT(r.err, HasSubstr("\n" + kUsage));
    }
    // The ends of the ranges are taken.
    const std::vector<std::string> edges[] = {
        {"--seconds", "1000000", "--frames", "0"},
        {"--frames", "60000000", "--seconds", "0"},
        {"--seed", "18446744073709551615", "--frames", "0"},
        {"--memory-mb", "1048576", "--frames", "0"},
        {"--ads-latency", "3600", "--ads-fill", "1", "--frames", "0"},
        {"--screen", "16384x16384", "--safe-area", "0,0,16384,16384", "--frames", "0"},
    };
    // Each case pairs a value at the end of its range with a limit of 0, so the run ends at once.
    // The two largest limits agree with each other: 1000000 s at 60 frames a second is 60000000
    // frames.
    for (const auto& args : edges) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Result r = runGame(args);
        EXPECT_EQ(r.code, 0) << r.err;
    }
}

// Puts an argument of 100000 characters in each place where a message may quote it: command,
// number, option name, scene, file, watch, settings key and value. The message must stay readable
// and still show how the argument began.
TEST_F(Cli, AnErrorLineQuotesOnlyAShortPrefixOfWhatWasTyped) {
    const std::string digits(100000, '9');
    const std::string a = assets().string();
    const std::vector<std::string> cases[] = {
        {digits},
        {"run", "--seconds", digits},
        {"run", "--frames", digits},
        {"run", "--" + digits},
        {"run", "--headless", "--assets", a, "--scene", digits},
        {"run", "--headless", "--assets", a, "--trace", digits},
        {"run", "--headless", "--assets", a, "--watch", digits},
        {"settings", "set", "Vol", digits + "x"},
        {"settings", "get", digits},
        {"check", digits},
    };
    for (const auto& args : cases) {
        // Names the case by its second word, and a lone argument by "command". Printing the whole
        // list would put 100000 digits in the failure message.
        SCOPED_TRACE(args.size() > 1 ? args[1] : "command");
        const Result r = run(args);
        // The exit code is not the same for all of these: a settings key with no value gives 1, a
        // malformed number 2. Only failure is common to them.
        EXPECT_NE(r.code, 0);
        // The first 80 characters of the argument, and then the ellipsis.
        EXPECT_THAT(r.out + r.err, HasSubstr(std::string(78, '9') + "..."));
        EXPECT_THAT(r.out + r.err, testing::Not(HasSubstr(std::string(81, '9'))));
        for (const std::string& line : linesOf(r.out + r.err)) {
            // The limit holds for each line printed, the usage included. The failure message is
            // cut as well, so that it does not repeat the long line.
            EXPECT_LE(line.size(), 200U) << line.substr(0, 200);
        }
    }
    // A cut never splits a character: 'a' then two-byte letters puts byte 80 inside one.
    std::string letters = "a";
    // Each of these letters takes two bytes in UTF-8, so after the single 'a' every letter starts
    // on an even byte, counting from 1.
    for (int i = 0; i < 1000; ++i) {
        letters += "\u00e9";
    }
    std::string kept = "a";
    // 1 + 39 * 2 = 79 bytes. A fortieth letter would fill bytes 80 and 81 and so cross the limit
    // of 80, which means the cut has to fall back to 79.
    for (int i = 0; i < 39; ++i) {
        kept += "\u00e9";
    }
    EXPECT_THAT(runGame({"--scene", letters}).err, StartsWith("convoy: --scene '" + kept + "...'"));
}

// Plain `convoy` plays (tests/app/play_test.cpp).
TEST_F(Cli, HelpPrintsTheUsageAndSucceeds) {
    // The vector type is spelled out because a loop over nested plain braces has no element type
    // to deduce.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
          std::vector<std::string>{"help"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Result r = run(args);
        EXPECT_EQ(r.code, 0);
        // Help that was asked for goes to standard output; the same text after an error goes to
        // standard error.
        EXPECT_THAT(r.out, StartsWith(kUsage));
        EXPECT_EQ(r.err, "");
    }
}

// [SECTION] Trace and watches

TEST_F(Cli, TraceWritesOneJsonObjectALineWithTimeFrameAndKind) {
    // Without --headless the run says, in a log line, that it runs headless anyway.
    const Result r = run({"run", "--assets", assets().string(), "--data-dir", data().string(),
                          "--frames", "3", "--trace", "t.jsonl"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = readTrace(dir.path() / "t.jsonl");
    ASSERT_FALSE(lines.empty());
    int64_t lastFrame = 0;
    double lastTime = 0.0;
    for (const json& line : lines) {
        SCOPED_TRACE(line.dump());
        ASSERT_TRUE(line["t"].is_number());
        ASSERT_TRUE(line["frame"].is_number_integer());
        ASSERT_TRUE(line["kind"].is_string());
        // t, frame and kind lead every line, in that order.
        std::vector<std::string> keys;
        // Looks at the first three keys only, since what follows depends on the kind. This works
        // because ordered_json keeps the order of the file; plain nlohmann::json would sort the
        // keys and put "frame" before "t".
        for (auto it = line.begin(); it != line.end() && keys.size() < 3; ++it) {
            keys.push_back(it.key());
        }
        EXPECT_THAT(keys, ElementsAre("t", "frame", "kind"));
        // Not strictly greater: several lines can belong to one frame, such as the log and scene
        // lines of frame 0 below.
        EXPECT_GE(line["frame"].get<int64_t>(), lastFrame);
        EXPECT_GE(line["t"].get<double>(), lastTime);
        lastFrame = line["frame"];
        lastTime = line["t"];
    }
    // Compares the whole object, so a field added to the line fails here too. Time and frame are 0
    // because the message is written before the first frame is played.
    EXPECT_THAT(
        lines, testing::Contains(json{{"t", 0.0},
                                      {"frame", 0},
                                      {"kind", "log"},
                                      {"level", "info"},
                                      {"text", "run plays headless; convoy play opens a window"}}));
    EXPECT_THAT(lines, testing::Contains(
                           json{{"t", 0.0}, {"frame", 0}, {"kind", "scene"}, {"name", "Intro"}}));

    // Errors reach the trace as "log" lines of level "error".
    EXPECT_EQ(runGame({"--scene", "Broken", "--trace", "broken.jsonl"}).code, 1);
    // The run above ended with exit code 1, and its trace must still be complete enough to parse
    // line by line.
    const auto broken = readTrace(dir.path() / "broken.jsonl");
    EXPECT_TRUE(std::any_of(broken.begin(), broken.end(), [](const json& line) {
        // The kind is tested first because the other kinds need not have "level" or "text"; a
        // scene line, for one, has neither.
        return line["kind"] == "log" && line["level"] == "error" &&
               line["text"].get<std::string>().find("Broken.json:2: A: colour:") !=
                   std::string::npos;
    }));
}

// The run lasts four frames, so a watch that reported every frame would give 12 lines instead of
// 3. The lines come in the order the watches were given, and an object that does not exist reads
// as null instead of stopping the run.
TEST_F(Cli, WatchAddsALineForTheFirstReadingAndEachChangeOnly) {
    const Result r = runGame({"--frames", "4", "--trace", "t.jsonl", "--watch", "#door.active",
                              "--watch", "#gate.active", "--watch", "#ghost.active"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<json> watches;
    // Taken by value, unlike in the other loops, because the next step removes a key from it.
    for (json line : readTrace(dir.path() / "t.jsonl")) {
        if (line["kind"] == "watch") {
            // Leaves out the time, a fraction of a second after the first frame, so that the rest
            // can be compared exactly.
            line.erase("t");
            watches.push_back(line);
        }
    }
    // Nothing changes in this scene, so each watch reports once, at the end of the first frame.
    EXPECT_THAT(
        watches,
        ElementsAre(
            json{{"frame", 1}, {"kind", "watch"}, {"watch", "#door.active"}, {"value", true}},
            json{{"frame", 1}, {"kind", "watch"}, {"watch", "#gate.active"}, {"value", false}},
            json{{"frame", 1}, {"kind", "watch"}, {"watch", "#ghost.active"}, {"value", nullptr}}));
}

// Differs from the folder that does not exist in the refusal test: here the file opens, so the
// failure comes to light only when lines are written or flushed. The run has to check for that and
// may not report success just because the game played through.
TEST_F(Cli, ARunWhoseTraceCouldNotBeWrittenSaysSoAndExitsTwo) {
    // /dev/full opens, and then every write to it fails.
    const Result r = runGame({"--frames", "3", "--trace", "/dev/full"});
    EXPECT_EQ(r.code, 2);
    ASSERT_EQ(linesOf(r.err).size(), 1U) << r.err;
    // Ends at the colon: the reason that follows comes from the system and is not compared.
    EXPECT_THAT(r.err, StartsWith("convoy: cannot write the trace file '/dev/full': "));
}

TEST_F(Cli, APlayWhoseScreenshotCouldNotBeWrittenSaysSoAndExitsTwo) {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, the same as when the variable is not set.
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "no display; ./test starts Xvfb for these, or set DISPLAY";
    }
    // One path cannot be opened at all, the other opens and then fails on writing. Both must end
    // in the same message and exit code.
    for (const std::string& shot :
         {(dir.path() / "no-such-dir" / "shot.png").string(), std::string("/dev/full")}) {
        SCOPED_TRACE(shot);
        // Declared inside the loop, so it is held for one child process at a time and given up
        // between the two.
        testing_support::DisplayLock turn;
        // Mesa and SDL keep memory until exit, so leak checks are off in the child.
        const Result r = testing_support::runConvoy(
            dir.path(),
            {"play", "--windowed", "320x180", "--assets", assets().string(), "--data-dir",
             data().string(), "--seconds", "0.2", "--screenshot", shot},
            {"XDG_DATA_HOME=" + xdg().string(), "ASAN_OPTIONS=detect_leaks=0"});
        EXPECT_EQ(r.code, 2) << r.err;
        // Searched for, not matched whole, so other lines on standard error do not fail the test.
        EXPECT_THAT(r.err, HasSubstr("convoy: cannot write the screenshot '" + shot + "'\n"));
    }
}

// [SECTION] check

TEST_F(Cli, CheckPassesValidFilesAndCountsThem) {
    dir.write("assets/templates/Sign.json", R"({ "id": "sign", "name": "Sign" })");
    dir.write("assets/scenes/Signs.json", R"({ "objects": [
  { "id": "s1", "template": "@template/Sign" }, { "id": "s2", "template": "@template/Sign" }
] })");
    // The build list still names "Broken" after this, and the check passes all the same: a listed
    // scene without a file is not reported as a problem.
    fs::remove(assets() / "scenes" / "Broken.json");
    const std::string scenes = (assets() / "scenes").string();
    struct Case {
        std::vector<std::string> paths;
        const char* out;
    };
    // The three scenes are Intro, 1.Gameplay and Signs. The template Sign and build.json bring the
    // default check to 5. A single file is counted in the singular.
    const Case cases[] = {
        {{(assets() / "scenes" / "Intro.json").string()}, "1 file valid\n"},
        {{scenes}, "3 files valid\n"},
        // By default: every file of the assets folder, the build list included.
        {{}, "5 files valid\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.paths));
        std::vector<std::string> args{"check", "--assets", assets().string()};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        const Result r = run(args);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(r.out, c.out);
    }
}

// One bad object may not hide the next: the check goes on through the file and through the other
// files, and prints each problem once. No count of valid files follows when there are problems.
TEST_F(Cli, CheckReportsEveryProblemOnceAndExitsOne) {
    const auto broken = dir.write("assets/scenes/Two.json", R"({ "objects": [
  { "id": "a", "name": "A", "layer": 40 },
  { "id": "b", "name": "B", "components": [ { "kind": "Nothing" } ] },
  { "id": "c", "name": "C", "template": "@template/Bad" }
] })");
    const auto tmpl = dir.write("assets/templates/Bad.json", R"({ "name": "Bad",
  "tag": 5 })");
    // Without paths the whole assets folder is read, so Broken.json from the fixture is reported
    // as well, ahead of Two.json.
    const Result r = run({"check", "--assets", assets().string()});
    EXPECT_EQ(r.code, 1);
    const std::string b = (assets() / "scenes" / "Broken.json").string();
    // Files in name order, each file's lines in reading order. The template's line comes once,
    // where the scene placing it reads it, though the template folder reads it again.
    EXPECT_THAT(linesOf(r.out),
                ElementsAre(b + ":2: A: colour: unknown key; an object has id, name, tag, layer, "
                                "active, transform, components, children, template and overrides",
                            broken.string() + ":2: A: layer: expected an integer 0..31",
                            broken.string() + ":3: B: kind: unknown kind \"Nothing\"",
                            tmpl.string() + ":2: Bad: tag: expected a string, got a number",
                            broken.string() + ":4: C: template: no template \"Bad\" (or it has "
                                              "errors, logged above)"));

    // A path that does not exist is a result of the check, printed on standard output with exit
    // code 1, not a bad argument with exit code 2.
    const Result missing = run({"check", (dir.path() / "nothing.json").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out,
              (dir.path() / "nothing.json").string() + ": no such file or directory\n");
}

// One valid file of each kind besides scenes and templates, each where the game reads its kind.
void writeEveryOtherKind(const TempDir& dir) {
    dir.write("assets/materials/Red.json", R"({ "colour": "#ff0000" })");
    dir.write("assets/controllers/Door.json",
              R"({ "parameters": { "open": { "type": "bool" } } })");
    dir.write("assets/timelines/Swing.json", R"({ "length": 2, "tracks": [] })");
    dir.write("assets/clips.json", R"({ "clips": { "Creak": { "length": 0.5 } } })");
    dir.write("assets/ads.json", R"({ "network": { "fill_rate": 0.5 } })");
    dir.write("assets/named/Poster.json", R"({ "id": "poster", "name": "Poster" })");
    // The raw string needs the x in its delimiter: the text contains )" after Accept(, which would
    // end a plain raw string there.
    dir.write("assets/inputs/Tap.json",
              R"x({ "actions": [ { "at": 1, "click": "Splash.Accept()" } ] })x");
}

// First one file of every kind passes together, then each kind in turn is broken. A message that
// only the right reader could give shows that the file's place in the folder chose the reader.
TEST_F(Cli, AFolderCheckReadsEachFileWithTheReaderOfItsKind) {
    fs::remove(assets() / "scenes" / "Broken.json");
    writeEveryOtherKind(dir);
    const auto notes = dir.write("assets/notes/todo.json", R"({ "todo": 1 })");
    const std::vector<std::string> check{"check", assets().string(), "--assets", assets().string()};
    const Result valid = run(check);
    // A skipped file does not make the check fail. The 10 valid files are the two scenes,
    // build.json and the seven written by writeEveryOtherKind.
    EXPECT_EQ(valid.code, 0) << valid.out;
    // What no kind of file stands for is said and skipped.
    EXPECT_EQ(valid.out, notes.string() +
                             ": skipped: a folder check reads the JSON files in scenes/, "
                             "templates/, named/, materials/, controllers/, timelines/ and "
                             "inputs/, and clips.json, ads.json and build.json\n"
                             "10 files valid, 1 skipped\n");

    struct Case {
        const char* file;
        const char* text;
        const char* line;
    };
    // An object without a name is called "Object" in the message, as the Poster case shows. Its
    // file leaves the name out, while the scene's object is reported as "A".
    const Case cases[] = {
        {"scenes/Broken.json", R"({ "objects": [ { "id": "a", "name": "A", "colour": 1 } ] })",
         "A: colour: unknown key"},
        {"named/Poster.json", R"({ "id": "poster", "tag": 1 })", "Object: tag: expected a string"},
        {"materials/Red.json", R"({ "colour": 5 })", "colour: expected a colour"},
        {"controllers/Door.json", R"({ "parameters": [] })",
         "parameters: expected {\"name\": {\"type\": \"bool\"}, ...}, found an array"},
        {"timelines/Swing.json", R"({ "length": -1, "tracks": [] })",
         "length: a timeline's length is a number of seconds above 0"},
        {"clips.json", R"({ "clips": { "Creak": { "length": 0 } } })",
         "clips.Creak.length: a clip's length is a number of seconds above 0"},
        {"ads.json", R"({ "network": { "fill_rate": 2 } })",
         "network.fill_rate: expected a number from 0 to 1, found 2"},
        {"build.json", R"({ "scenes": "Intro" })", R"(expected {"scenes": ["Name", ...]})"},
        {"inputs/Tap.json", R"x({ "actions": [ { "click": "Splash.Acept()" } ] })x",
         "click 'Splash.Acept()': Splash has no operation 'Acept'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Puts back the file that the case before this one broke, so that each case has one faulty
        // file. The build list and the Broken scene are not covered by this call and are reset
        // separately below.
        writeEveryOtherKind(dir);
        dir.write("assets/build.json", R"({ "scenes": ["Intro"] })");
        fs::remove(assets() / "scenes" / "Broken.json");
        // Has to come after the reset, which would otherwise write the valid version over the
        // broken one.
        const auto broken = dir.write("assets/" + std::string(c.file), c.text);
        const Result r = run(check);
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(linesOf(r.out),
                    testing::Contains(StartsWith(broken.string() + ":1: " + c.line)));
    }
}

// Creak names a file that does not exist, Thud one that exists but holds plain text, and Hush
// names no file at all. Both faulty clips must be reported in one run, so the first may not end
// the check.
TEST_F(Cli, CheckReportsAClipWhoseSoundFileIsMissingOrUnreadable) {
    dir.write("assets/clips.json", R"({ "clips": {
  "Creak": { "file": "sounds/Creak.ogg", "length": 0.5 },
  "Thud": { "file": "sounds/Thud.ogg" },
  "Hush": { "length": 1 } } })");
    const auto thud = dir.write("assets/sounds/Thud.ogg", "not a sound");
    // No --assets is given, yet the expected lines name the sounds folder beside this clips.json.
    const Result r = run({"check", (assets() / "clips.json").string()});
    EXPECT_EQ(r.code, 1);
    const std::string creak = (assets() / "sounds" / "Creak.ogg").string();
    // The order of the two lines does not matter, and further lines are accepted.
    EXPECT_THAT(linesOf(r.out),
                testing::IsSupersetOf({StartsWith(creak + ": no such sound file"),
                                       StartsWith(thud.string() + ": not an Ogg Vorbis file")}));
}

TEST_F(Cli, CheckPassesTheShippedAssets) {
    // `convoy check assets` from the source tree, and plain `convoy check`, which reads the same.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", CONVOY_ASSETS}, std::vector<std::string>{"check"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Result r = run(args);
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        // Matches the whole output, so a shipped file that is skipped fails the test as surely as
        // one with an error.
        EXPECT_THAT(r.out, testing::MatchesRegex("[0-9]+ files valid\n"));
        EXPECT_EQ(r.err, "");
    }
}

// [SECTION] settings

TEST_F(Cli, SettingsWrittenByOneProcessAreReadByTheNext) {
    // One call of settings and what it must give: exit code 0 for success, 1 for a key with no
    // value, 2 for a value or type that is refused.
    struct Step {
        std::vector<std::string> args;
        int code;
        const char* out;
    };
    // The order matters, as each step works on the store the earlier ones left. "volume" becomes
    // the integer 7, refuses 0.5 and still reads 7; "ratio" starts as the float 0.25, so a plain 3
    // stays a float until --int changes it. "level" was refused and so is absent from the last
    // list, which is sorted by key.
    const Step steps[] = {
        {{"get", "volume"}, 1, ""},
        // A new key is an integer when its value reads as one, else a float.
        {{"set", "volume", "7"}, 0, ""},
        {{"set", "ratio", "0.25"}, 0, ""},
        {{"set", "debt", "-12"}, 0, ""},
        {{"get", "volume"}, 0, "7\n"},
        {{"get", "ratio"}, 0, "0.25\n"},
        // Without --int or --float an existing key keeps its type.
        {{"set", "volume", "0.5"}, 2, ""},
        {{"get", "volume"}, 0, "7\n"},
        {{"set", "ratio", "3"}, 0, ""},
        {{"list"}, 0, "debt integer -12\nratio float 3\nvolume integer 7\n"},
        // --int and --float choose the type, whatever the key held.
        {{"set", "whole", "3", "--float"}, 0, ""},
        {{"set", "level", "2.5", "--int"}, 2, ""},
        {{"set", "ratio", "4", "--int"}, 0, ""},
        {{"set", "volume", "x"}, 2, ""},
        {{"list"}, 0, "debt integer -12\nratio integer 4\nvolume integer 7\nwhole float 3\n"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::PrintToString(s.args));
        const Result r = settings(s.args);
        EXPECT_EQ(r.code, s.code) << r.err;
        EXPECT_EQ(r.out, s.out);
        // The usage goes with refused values only. A key with no value gives one plain line,
        // checked in full after the loop.
        if (s.code == 2) {
            EXPECT_THAT(r.err, HasSubstr(kUsage));
        }
    }
    EXPECT_EQ(settings({"get", "volume"}).err, "");
    EXPECT_EQ(settings({"get", "missing"}).err, "convoy: no value is stored under \"missing\"\n");
    EXPECT_THAT(settings({"set", "volume", "0.5"}).err,
                StartsWith("convoy: \"volume\" holds an integer; '0.5' is not one\n"));
}

// Keys known to the game have a fixed type even before they are stored, so the value's spelling
// does not decide it: "1" becomes a float under Vol and an integer under SelectedLevel.
TEST_F(Cli, SettingsSetGivesAKeyTheGameKeepsTheTypeTheGameReadsItAs) {
    struct Step {
        std::vector<std::string> args;
        int code;
    };
    // SFXVol shows the difference from an ordinary key: --int stores it as an integer, and a plain
    // 0.5 is then accepted and makes it a float. The key "volume" in the test above refuses the
    // same change.
    const Step steps[] = {
        // The volumes are floats even when the value is written as a whole number.
        {{"set", "Vol", "1"}, 0},
        {{"set", "Music", "0"}, 0},
        // Progress is whole numbers: a fraction is refused and nothing is stored.
        {{"set", "TotalCoinsEarned", "2.5"}, 2},
        {{"set", "SelectedLevel", "1"}, 0},
        {{"set", "UnlockedPlayer3", "1"}, 0},
        // A value stored as the other type, which the game would not read, is put right.
        {{"set", "SFXVol", "1", "--int"}, 0},
        {{"set", "SFXVol", "0.5"}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::PrintToString(s.args));
        const Result r = settings(s.args);
        EXPECT_EQ(r.code, s.code) << r.err;
    }
    // TotalCoinsEarned is absent because its only value was refused. The order is by character
    // code, capitals first, which puts SFXVol before SelectedLevel.
    EXPECT_EQ(settings({"list"}).out, "Music float 0\nSFXVol float 0.5\nSelectedLevel integer 1\n"
                                      "UnlockedPlayer3 integer 1\nVol float 1\n");
    // The key has never been stored, so the type in this message comes from the game's rule and
    // not from a value in the store.
    EXPECT_THAT(settings({"set", "TotalCoinsEarned", "2.5"}).err,
                StartsWith("convoy: \"TotalCoinsEarned\" holds an integer; '2.5' is not one\n"));
}

// Uses two stores in one test: the default one through run and the --data-dir one through runGame
// and settings. Only the first ever receives "k".
TEST_F(Cli, DataDirectoryDefaultsToXdgDataHome) {
    ASSERT_EQ(run({"settings", "set", "k", "1"}).code, 0);
    EXPECT_TRUE(fs::exists(xdg() / "convoy" / "settings.db"));
    EXPECT_EQ(run({"settings", "get", "k"}).out, "1\n");
    // --data-dir puts the store elsewhere.
    ASSERT_EQ(runGame({"--frames", "1"}).code, 0);
    // Playing a single frame is enough to create the store in the given folder.
    EXPECT_TRUE(fs::exists(data() / "settings.db"));
    // The key stored in the default place must not be found here, which shows that --data-dir
    // replaces that place and does not fall back to it.
    EXPECT_EQ(settings({"get", "k"}).code, 1);
}

} // namespace
