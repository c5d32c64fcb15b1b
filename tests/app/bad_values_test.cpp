// Scene files that are good JSON but hold values wrong for the game: each is one line from
// `convoy check` or runs with a defined behaviour, never a crash, an abort or a hang.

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
using testing_support::TempDir;

std::string mover(const std::string& points, const std::string& speed, bool loop) {
    return R"({ "objects": [ { "id": "road", "components": [ { "kind": "PathContainer", "points": )" +
           points +
           R"( } ] }, { "id": "car", "components": [ { "kind": "PathMover", "path": "#road:PathContainer", "speed": )" +
           speed + R"(, "startOnStart": true, "loop": )" + (loop ? "true" : "false") + " } ] } ] }";
}

struct BadValue {
    const char* name;
    std::string scene;
    // Empty: the file checks valid and runs; else the one line `check` gives (after "FILE:").
    std::string checkLine;
    // The mover's distance along its path after the run, where the scene has one; below 0: none.
    double distanceAfter = -1.0;
    // Whether the mover still reports moving then.
    bool movingAfter = false;
};

const std::vector<BadValue> badValues = {
    // A negative speed holds the car at the path's start: it never runs the path backwards.
    {"NegativeSpeed", mover("[[0,0,0],[0,0,10]]", "-5", false), "", 0.0, true},
    // A path with no point ends the move in the first frame, where the car stands.
    {"EmptyPath", mover("[]", "5", true), "", 0.0, false},
    // A path of one point has no length: the car stays on the point, and the move ends.
    {"PathOfOnePoint", mover("[[1,2,3]]", "5", true), "", 0.0, false},
    // A speed near the largest float wraps round a looping path, staying on it.
    {"HugeSpeedOnALoop", mover("[[0,0,0],[0,0,10]]", "1e38", true), "", -2.0, true},
    // A number past a double's range cannot reach a field, so neither can NaN or infinity.
    {"NumberOutOfRange", mover("[[0,0,0],[0,0,10]]", "1e999", false),
     "1: number 1e999 is out of range"},
    {"NegativeHealth", R"({ "objects": [ { "id": "vip", "components": [ { "kind": "VIP",
       "health": -10 } ] } ] })",
     ""},
    {"ZeroSizeColliders", R"({ "objects": [ { "id": "a", "components": [ { "kind": "BoxCollider",
       "size": [0, 0, 0] }, { "kind": "RigidBody" } ] }, { "id": "b", "components": [
       { "kind": "BoxCollider", "size": [0, -1, 0] } ] } ] })",
     ""},
    {"LevelListWithAHole", R"({ "objects": [ { "id": "ctl", "components": [
       { "kind": "GameplayScript_Handler", "Levels": ["#level0", null] } ] }, { "id": "level0" } ] })",
     ""},
    {"LevelListNamingNoObject", R"({ "objects": [ { "id": "ctl", "components": [
       { "kind": "GameplayScript_Handler", "Levels": ["#level0", "#nowhere"] } ] },
       { "id": "level0" } ] })",
     "2: Object: GameplayScript_Handler.Levels: item 1: no object with id \"nowhere\""},
};

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last value the trace's watch of `expression` reported.
nlohmann::json lastWatched(const fs::path& trace, const std::string& expression) {
    nlohmann::json value;
    std::istringstream lines(readFile(trace));
    for (std::string line; std::getline(lines, line);) {
        const auto entry = nlohmann::json::parse(line);
        if (entry["kind"] == "watch" && entry["watch"] == expression) {
            value = entry["value"];
        }
    }
    return value;
}

TEST(BadValues, EachIsOneLineFromCheckOrADefinedBehaviourAtRunTime) {
    for (const BadValue& c : badValues) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path scene = dir.write(std::string(c.name) + ".json", c.scene);
        const auto check = testing_support::runConvoy(dir.path(), {"check", scene.string()});
        const fs::path trace = dir.path() / "trace.jsonl";
        const auto run = testing_support::runConvoy(
            dir.path(), {"run", "--headless", "--scene", scene.string(), "--frames", "300",
                         "--data-dir", (dir.path() / "data").string(), "--trace", trace.string(),
                         "--watch", "#car:PathMover.distance", "--watch", "#car:PathMover.moving"});
        if (!c.checkLine.empty()) {
            EXPECT_EQ(check.code, 1);
            EXPECT_EQ(check.out, scene.string() + ":" + c.checkLine + "\n");
            EXPECT_EQ(run.code, 1) << run.err;
            continue;
        }
        EXPECT_EQ(check.code, 0) << check.out;
        EXPECT_EQ(run.code, 0) << run.err;
        if (c.distanceAfter == -1.0) {
            continue;
        }
        const auto distance = lastWatched(trace, "#car:PathMover.distance");
        ASSERT_TRUE(distance.is_number());
        if (c.distanceAfter >= 0.0) {
            EXPECT_EQ(distance.get<double>(), c.distanceAfter);
        } else {
            EXPECT_GE(distance.get<double>(), 0.0);
            EXPECT_LE(distance.get<double>(), 10.0);
        }
        EXPECT_EQ(lastWatched(trace, "#car:PathMover.moving"), c.movingAfter);
    }
}

} // namespace
