// `convoy` given files that are not regular files, scenes that expand past the limit of
// objects or broken models, run as a separate process: one line a problem and the documented
// exit code, never an abort, a read without end or a wait for ever.

#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testing_support::TempDir;
using Result = testing_support::ConvoyResult;

class BadFiles : public testing::Test {
protected:
    BadFiles() {
        dir.write("assets/build.json", R"({ "scenes": ["Start"] })");
        dir.write("assets/scenes/Start.json", R"({ "objects": [ { "id": "door" } ] })");
    }

    Result convoy(std::vector<std::string> args) const {
        args.insert(args.end(), {"--assets", (dir.path() / "assets").string()});
        return testing_support::runConvoy(dir.path(), args);
    }
    Result run(std::vector<std::string> args) const {
        // The two-frame limit ends a run that starts in spite of a bad file.
        args.insert(args.begin(), {"run", "--headless", "--frames", "2", "--data-dir",
                                   (dir.path() / "data").string()});
        return convoy(args);
    }

    TempDir dir;
};

TEST_F(BadFiles, AnInputScriptThatIsNoRegularFileIsOneLineAndExit2) {
    dir.write("scripts/play.json", R"({ "actions": [] })");
    const fs::path pipe = dir.path() / "pipe.json";
    // Opening a pipe that has no writer blocks, and reading /dev/zero has no end, so the kind of
    // file has to be found out before the script is opened for reading.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {(dir.path() / "scripts").string(), "a folder"},
        {"/dev/zero", "a device"},
        {pipe.string(), "a pipe"},
    };
    for (const auto& [path, kind] : cases) {
        const Result r = run({"--input", path});
        EXPECT_EQ(r.code, 2) << path;
        EXPECT_EQ(r.err, "convoy: " + path + ": not a regular file (it is " + kind + ")\n");
    }
}

TEST_F(BadFiles, CheckNamesADeviceForWhatItIs) {
    const Result r = convoy({"check", "/dev/null"});
    // A bad file goes to stdout with code 1 here, while a run given a bad --input writes to stderr
    // and exits with 2. Read as a file, /dev/null would just look empty, so the line has to come
    // from its kind.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "/dev/null: not a regular file (it is a device)\n");
}

// Thirty templates, each placing the next twice.
TEST_F(BadFiles, ASceneThatFansOutPastTheLimitIsOneLineForCheckAndRun) {
    // Fan k is placed 2^k times: Fan0 to Fan17 make 262143 objects, already past the limit of
    // 250000, and the full tree would have over two billion. The expansion must therefore stop
    // part way, not count afterwards.
    for (int k = 0; k < 30; ++k) {
        const std::string next = "@template/Fan" + std::to_string(k + 1);
        dir.write("assets/templates/Fan" + std::to_string(k) + ".json",
                  R"({ "children": [ { "template": ")" + next + R"(" }, { "template": ")" + next +
                      R"(" } ] })");
    }
    dir.write("assets/templates/Fan30.json", R"({ "name": "Leaf" })");
    const std::string scene =
        dir.write("Fan.json", R"({ "objects": [ { "template": "@template/Fan0" } ] })").string();
    const std::string line = scene + ": scene Fan: expands past 250000 objects through "
                                     "@template/Fan0 > @template/Fan1 > ";

    const Result checked = convoy({"check", scene});
    EXPECT_EQ(checked.code, 1);
    EXPECT_THAT(checked.out, testing::StartsWith(line));
    EXPECT_EQ(std::count(checked.out.begin(), checked.out.end(), '\n'), 1) << checked.out;

    const Result ran = run({"--scene", scene});
    EXPECT_EQ(ran.code, 1);
    EXPECT_THAT(ran.err, HasSubstr(line));
    // Running out of memory would surface as bad_alloc, so its absence shows that the limit
    // stopped the run.
    EXPECT_THAT(ran.err, Not(HasSubstr("bad_alloc")));
}

TEST_F(BadFiles, CheckNamesABrokenModelAndTheSceneThatPlacesIt) {
    // The text opens with glTF, the magic of a binary glTF file, so a look at the first four bytes
    // is not enough to find it broken.
    const std::string model = dir.write("assets/models/Wreck.glb", "glTF but not really").string();
    const std::string scene = dir.write("Yard.json", R"({ "objects": [ { "id": "wreck",
        "components": [ { "kind": "ModelRenderer", "model": "@model/Wreck" } ] } ] })")
                                  .string();

    const Result checked = convoy({"check", scene});
    EXPECT_EQ(checked.code, 1);
    EXPECT_THAT(checked.out, HasSubstr(model + ": "));
    EXPECT_THAT(checked.out, HasSubstr("no model asset \"Wreck\""));
    // Two lines: one for the model file itself and one for the scene whose reference finds no such
    // asset.
    EXPECT_EQ(std::count(checked.out.begin(), checked.out.end(), '\n'), 2) << checked.out;
}

} // namespace
