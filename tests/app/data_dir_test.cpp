// What `convoy` processes that share a data directory do to each other: one game at a time, reads
// beside it, and `settings set` exits with what became of the write.

#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using Result = testing_support::ConvoyResult;

// A `convoy` process left running while the test goes on. Its standard error comes through a
// pipe, so the test waits for the line that says the process got as far as it needs, never for
// a time. Killed and reaped when destroyed.
class RunningConvoy {
public:
    RunningConvoy(const fs::path& dir, std::vector<std::string> args) {
        args.insert(args.begin(), CONVOY_BINARY);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const std::string cwd = dir.string();
        int err[2];
        if (pipe2(err, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "cannot make a pipe";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null < 0 || chdir(cwd.c_str()) != 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 ||
                dup2(err[1], 2) < 0) {
                _exit(126);
            }
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        close(err[1]);
        err_ = err[0];
    }
    ~RunningConvoy() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            end();
        }
        if (err_ >= 0) {
            close(err_);
        }
    }
    RunningConvoy(const RunningConvoy&) = delete;
    RunningConvoy& operator=(const RunningConvoy&) = delete;

    pid_t pid() const { return pid_; }

    // Reads standard error until `fragment` has come; false when the process closed it first.
    bool waitFor(std::string_view fragment) {
        char chunk[4096];
        while (err_text_.find(fragment) == std::string::npos) {
            const ssize_t n = read(err_, chunk, sizeof chunk);
            if (n <= 0) {
                return false;
            }
            err_text_.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Everything it wrote to standard error, once it has closed it.
    const std::string& err() {
        waitFor(std::string_view("\0", 1));
        return err_text_;
    }

    // Waits for the process to end; its exit code as a shell gives it.
    int end() {
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, 0);
        pid_ = -1;
        if (ended < 0) {
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int killHard() {
        kill(pid_, SIGKILL);
        return end();
    }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    std::string err_text_;
};

class SharedDataDir : public testing::Test {
protected:
    SharedDataDir() {
        dir.write("assets/build.json", R"({ "scenes": ["Road"] })");
        dir.write("assets/scenes/Road.json", R"({ "objects": [ { "id": "road" } ] })");
    }

    std::string assets() const { return (dir.path() / "assets").string(); }
    std::string data() const { return (dir.path() / "data").string(); }

    Result convoy(const std::vector<std::string>& args) const {
        return testing_support::runConvoy(dir.path(), args,
                                          {"XDG_DATA_HOME=" + (dir.path() / "xdg").string()});
    }
    std::vector<std::string> game(const char* command, std::vector<std::string> limits) const {
        std::vector<std::string> args{command, "--assets", assets(), "--data-dir", data()};
        args.insert(args.end(), limits.begin(), limits.end());
        return args;
    }
    std::vector<std::string> settings(std::vector<std::string> args) const {
        args.insert(args.begin(), "settings");
        args.insert(args.end(), {"--data-dir", data()});
        return args;
    }

    TempDir dir;
};

TEST_F(SharedDataDir, OneGameAtATimeAndAKilledGameLeavesNoLockBehind) {
    ASSERT_EQ(convoy(settings({"set", "TotalCoinsEarned", "1000"})).code, 0);
    // With no limit a run goes on until it is stopped; it says so once it holds the directory.
    RunningConvoy holder(dir.path(), game("run", {"--headless"}));
    ASSERT_TRUE(holder.waitFor("running headless in real time"));

    const std::string refusal = "convoy: the data directory \"" + data() +
                                "\" is in use by convoy process " + std::to_string(holder.pid()) +
                                "; one game process uses a data directory at a time\n";
    const std::vector<std::string> refused[] = {
        game("run", {"--headless", "--frames", "1"}),
        game("play", {"--seconds", "1"}),
        settings({"set", "TotalCoinsEarned", "1300"}),
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args.front());
        const Result r = convoy(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, refusal);
    }
    // Reading is allowed beside the game.
    const Result get = convoy(settings({"get", "TotalCoinsEarned"}));
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_EQ(get.out, "1000\n");
    EXPECT_EQ(convoy(settings({"list"})).code, 0);
    EXPECT_EQ(convoy({"analytics", "--data-dir", data()}).code, 0);

    EXPECT_EQ(holder.killHard(), 128 + SIGKILL);
    const Result next = convoy(game("run", {"--headless", "--frames", "1"}));
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(convoy(settings({"set", "TotalCoinsEarned", "1300"})).code, 0);
    EXPECT_EQ(convoy(settings({"get", "TotalCoinsEarned"})).out, "1300\n");
}

TEST_F(SharedDataDir, SettingsCommandsAtOnceWaitForEachOtherAndAllStore) {
    std::vector<std::unique_ptr<RunningConvoy>> writers;
    for (int i = 0; i < 6; ++i) {
        writers.push_back(std::make_unique<RunningConvoy>(
            dir.path(), settings({"set", "k" + std::to_string(i), std::to_string(i)})));
    }
    for (const auto& writer : writers) {
        const std::string& err = writer->err();
        EXPECT_EQ(writer->end(), 0) << err;
    }
    EXPECT_EQ(convoy(settings({"list"})).out, "k0 integer 0\nk1 integer 1\nk2 integer 2\n"
                                              "k3 integer 3\nk4 integer 4\nk5 integer 5\n");
}

// The store's line says why; the command's last line says what became of the write.
TEST_F(SharedDataDir, SettingsSetThatStoresNothingExitsOne) {
    const std::string nothingStored = "convoy: nothing was stored under \"k\"\n";
    {
        TempDir other;
        const fs::path file = other.write("data", "a file where the directory should be");
        const Result r = convoy({"settings", "set", "k", "1", "--data-dir", file.string()});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.ends_with(nothingStored)) << r.err;
        EXPECT_NE(r.err.find("\"" + (file / "settings.db").string() + "\""), std::string::npos)
            << r.err;
    }

    ASSERT_EQ(convoy(settings({"set", "k", "1"})).code, 0);
    // Another program's write transaction outlasts the command's wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "data" / "settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Result busy = convoy(settings({"set", "k", "2"}));
    EXPECT_EQ(busy.code, 1);
    EXPECT_NE(busy.err.find("database is locked"), std::string::npos) << busy.err;
    EXPECT_TRUE(busy.err.ends_with(nothingStored)) << busy.err;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(convoy(settings({"get", "k"})).out, "1\n");
}

} // namespace
