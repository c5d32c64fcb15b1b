// Replays: a headless run recorded with --record plays again from its file alone and matches; an
// input changed in the file is named at its frame; a file of another format version is refused.

#include "tests/support/convoy_process.h"
#include "tests/support/display_lock.h"
#include "tests/support/runtime_fixture.h"

#include <cstdlib>
#include <fstream>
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

// Read in binary so that the bytes arrive as written. A file that cannot be opened gives an empty
// string, which jsonLines() turns into an empty list.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parses a line at a time, since the file as a whole is not one JSON value. A blank or malformed
// line makes json::parse throw. The ordered type keeps the keys in file order, so writeLines() can
// put a line back with them in the same order.
std::vector<json> jsonLines(const fs::path& file) {
    std::vector<json> lines;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

// Replaces the file's whole content. dump() without an indent puts no line break into a value, so
// one value stays one line.
void writeLines(const fs::path& file, const std::vector<json>& lines) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const json& line : lines) {
        out << line.dump() << '\n';
    }
}

class Replay : public testing::Test {
protected:
    Result convoy(const std::vector<std::string>& args) const {
        return testing_support::runConvoy(dir.path(), args);
    }

    // Level 2 played by the autoplayers to its outcome, with a scripted pointer that wanders
    // over the screen, recorded.
    void record() const {
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before the binary starts.
        std::ofstream(script) << R"({ "actions": [
            { "at": 1, "pointerMove": [100, 120] },
            { "at": 2.5, "pointerMove": [300, 40] },
            { "at": 4, "axis": "Horizontal", "value": 0 },
            { "at": 6, "pointerMove": [640, 360] } ] })";
        const Result run = convoy({"run", "--headless", "--level", "2", "--autoplay", "--until",
                                   "outcome", "--seconds", "900", "--seed", "3", "--assets",
                                   CONVOY_ASSETS, "--data-dir", (dir.path() / "data").string(),
                                   "--input", script.string(), "--record", file.string()});
        ASSERT_EQ(run.code, 0) << run.err;
    }

    // Passes no level, seed, autoplay or input script: what the run needs of these has to come
    // from the recording.
    Result replay() const {
        return convoy({"run", "--replay", file.string(), "--assets", CONVOY_ASSETS});
    }

    // Declared before the two paths, whose initializers use it.
    testing_support::TempDir dir;
    fs::path script = dir.path() / "script.json";
    fs::path file = dir.path() / "run.replay";
};

} // namespace

TEST_F(Replay, ARecordedRunReplaysAndMatches) {
    record();
    const auto lines = jsonLines(file);
    ASSERT_GE(lines.size(), 3u);
    const json& header = lines.front();
    EXPECT_EQ(header["version"], 1);
    EXPECT_EQ(header["seed"], 3);
    EXPECT_EQ(header["scene"], "1.Gameplay");
    EXPECT_EQ(header["level"], 2);
    // Plain --autoplay: every autoplayer, the gunner first.
    EXPECT_EQ(header["autoplay"].at(0), "gunner");
    EXPECT_EQ(lines.back()["kind"], "end");
    // The script's four actions, at 1, 2.5, 4 and 6 s, fall in four different frames. The count of
    // 4 also shows that the axis action with value 0 is recorded, and that frames without input
    // add no "frame" line.
    size_t inputFrames = 0;
    for (const json& line : lines) {
        inputFrames += line["kind"] == "frame" ? 1 : 0;
    }
    EXPECT_EQ(inputFrames, 4u);

    const Result run = replay();
    EXPECT_EQ(run.code, 0) << run.err;
    // Compares from the last "replay" to the end of the output, so the verdict must be the last
    // thing printed. With no such word in the output, substr() throws.
    EXPECT_EQ(run.out.substr(run.out.rfind("replay")), "replay matches\n");
}

TEST_F(Replay, AChangedInputIsNamedAtItsFrame) {
    record();
    auto lines = jsonLines(file);
    // Points into `lines`, which must not grow or shrink until the edit below is done.
    json* moved = nullptr;
    for (json& line : lines) {
        // The kind is tested first because operator[] on a non-const object adds a missing key:
        // without that order, looking for "input" would alter the other lines.
        if (line["kind"] == "frame" && line["input"][0]["type"] == "pointer_move" &&
            line["input"][0]["point"] == json({300.0, 40.0})) {
            moved = &line;
        }
    }
    ASSERT_NE(moved, nullptr);
    (*moved)["input"][0]["point"] = {310.0, 40.0};
    // The frame number is read from the recording, so the expected message holds whatever frame
    // the move at 2.5 s falls in.
    const uint64_t frame = (*moved)["frame"];
    writeLines(file, lines);

    const Result run = replay();
    EXPECT_EQ(run.code, 1) << run.err;
    // The edit changes the input's point alone, and the message still gives 300 as recorded: the
    // file keeps the pointer's resulting position apart from the input that moved it.
    EXPECT_NE(run.out.find("replay differs at frame " + std::to_string(frame) +
                           ": pointer: recorded [300.0,40.0], replayed [310.0,40.0]\n"),
              std::string::npos)
        << run.out;
}

TEST_F(Replay, AFileOfAnotherFormatVersionIsRefusedInOneLine) {
    std::ofstream(file) << R"({"kind":"replay","version":2,"seed":1})" << '\n';
    const Result run = replay();
    // A refused file exits with 2, where a replay that differs exits with 1. Comparing the whole
    // of both streams shows that the refusal is one line on the error stream.
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "convoy: " + file.string() +
                           ": a replay of format version 2; this build plays version 1\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(Replay, ARecordingMadeInTheWindowReplaysHeadlessAndMatches) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "no display; ./test starts Xvfb for these, or set DISPLAY";
    }
    // Declared outside the block so that the result outlives the display lock, which covers the
    // windowed run and not the headless replay after it.
    Result run;
    {
        testing_support::DisplayLock turn;
        // The window's size is the headless screen's, so the replay lays the UI out alike.
        // The window's system libraries keep allocations to the end, which the leak check of a
        // sanitizer build would count against the game.
        run = testing_support::runConvoy(dir.path(),
                                         {"play", "--windowed", "1280x720", "--level", "2",
                                          "--autoplay", "--seconds", "8", "--assets", CONVOY_ASSETS,
                                          "--data-dir", (dir.path() / "data").string(), "--record",
                                          file.string()},
                                         {"ASAN_OPTIONS=detect_leaks=0"});
    }
    ASSERT_EQ(run.code, 0) << run.err;
    const auto lines = jsonLines(file);
    ASSERT_GE(lines.size(), 3u);
    // In a windowed recording the header has no common frame step, and the line after the header
    // carries a step of its own.
    EXPECT_TRUE(lines.front()["frame_step"].is_null());
    EXPECT_TRUE(lines[1].contains("step")) << lines[1].dump();

    const Result replayed = replay();
    EXPECT_EQ(replayed.code, 0) << replayed.out;
    EXPECT_EQ(replayed.out.substr(replayed.out.rfind("replay")), "replay matches\n");
}
