// The shipped game from its first scene, run headless by the `convoy` binary as a player's device
// would: consent stored by one process, the ad and analytics set-up and the main menu in the next.

#include "tests/support/runtime_fixture.h"

#include <fcntl.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing_support::TempDir;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the built binary with `args`, its output kept in files of `dir`, and waits for it.
Result runConvoy(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), CONVOY_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const std::string outFile = (dir.path() / ".stdout").string();
    const std::string errFile = (dir.path() / ".stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Result r;
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "cannot run " << CONVOY_BINARY;
        return r;
    }
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

} // namespace

TEST(SplashRun, WithConsentStoredTheSetUpCompletesAndTheMainMenuFollows) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    const std::string trace = (dir.path() / "trace.jsonl").string();
    const std::string watch = "#persistent:AdManager.firebaseLoaded";

    ASSERT_EQ(runConvoy(dir, {"settings", "set", "PrivacyPolicy", "1", "--data-dir", data}).code,
              0);
    const Result run = runConvoy(dir, {"run", "--headless", "--assets", CONVOY_ASSETS, "--data-dir",
                                       data, "--scene", "Splash", "--seconds", "20", "--trace",
                                       trace, "--watch", watch});
    ASSERT_EQ(run.code, 0) << run.err;

    int initialised = 0;
    std::vector<json> watched;
    std::vector<std::string> scenes;
    for (const json& line : jsonLines(readFile(trace))) {
        if (line["kind"] == "ad" && line.value("event", "") == "initialised") {
            ++initialised;
        } else if (line["kind"] == "watch" && line["watch"] == watch) {
            watched.push_back(line["value"]);
        } else if (line["kind"] == "scene") {
            scenes.push_back(line["name"]);
        }
    }
    EXPECT_EQ(initialised, 1);
    EXPECT_THAT(watched, testing::ElementsAre(false, true));
    EXPECT_THAT(scenes, testing::ElementsAre("Splash", "MainMenu"));
    EXPECT_THAT(run.err, testing::HasSubstr("Initialized called"));
}
