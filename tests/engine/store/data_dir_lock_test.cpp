/*
 * Checks how a lock on a game's data directory is shared, refused, released and reported. A table
 * of held and wanted modes runs inside one process. A forked child, killed while it holds the
 * lock, covers the crash case, and the rest plant leftovers in the path before the lock is taken.
 * Expected refusals are built by one helper, so the full message is compared and not just the
 * state.
 */
#include "engine/store/data_dir_lock.h"
#include "tests/support/runtime_fixture.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Mode = DataDirLock::Mode;
using State = DataDirLock::State;
using testing_support::TempDir;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string inUseBy(const fs::path& dir, const std::string& holder) {
    return "the data directory \"" + dir.string() + "\" is in use by " + holder +
           "; one game process uses a data directory at a time";
}

// An exclusive holder is named by its process id, a shared one only as a settings command, so the
// expected name follows from `held`, not from `wanted`.
struct LockCase {
    const char* name;
    Mode held;
    Mode wanted;
    State state;
    // Who the refusal names; "pid" stands for this process's id.
    const char* holder;
};

const LockCase lockCases[] = {
    {"RunBesideARun", Mode::Exclusive, Mode::Exclusive, State::InUse, "pid"},
    {"SettingsBesideARun", Mode::Exclusive, Mode::Shared, State::InUse, "pid"},
    {"RunBesideSettings", Mode::Shared, Mode::Exclusive, State::InUse, "a convoy settings command"},
    {"SettingsBesideSettings", Mode::Shared, Mode::Shared, State::Held, ""},
};

class DataDirLockCases : public testing::TestWithParam<LockCase> {};

TEST_P(DataDirLockCases, AHeldDirectoryRefusesWhatCannotShareItAndFreesOnRelease) {
    const LockCase& c = GetParam();
    TempDir temp;
    const fs::path dir = temp.path() / "data";
    // Both locks are taken in this one process, so two takes must conflict even without a second
    // process. The pointer lets the test release the first lock at a chosen moment.
    auto first = std::make_unique<DataDirLock>(DataDirLock::take(dir, c.held));
    ASSERT_EQ(first->state(), State::Held) << first->problem();
    {
        const DataDirLock second = DataDirLock::take(dir, c.wanted);
        EXPECT_EQ(second.state(), c.state);
        if (c.state == State::InUse) {
            // Wrapping "pid" in a string makes this compare text; two `const char*` would compare
            // addresses.
            const std::string holder = c.holder == std::string("pid")
                                           ? "convoy process " + std::to_string(getpid())
                                           : c.holder;
            EXPECT_EQ(second.problem(), inUseBy(dir, holder));
        }
    }
    first.reset();
    EXPECT_EQ(DataDirLock::take(dir, c.wanted).state(), State::Held);
}

INSTANTIATE_TEST_SUITE_P(, DataDirLockCases, testing::ValuesIn(lockCases),
                         [](const testing::TestParamInfo<LockCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DataDirLock, AProcessKilledWhileHoldingItLeavesNoLockBehind) {
    TempDir temp;
    const fs::path dir = temp.path() / "data";
    // The child sends one byte once it has tried to take the lock, so the parent never looks too
    // early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const DataDirLock lock = DataDirLock::take(dir, Mode::Exclusive);
        const char state = lock.state() == State::Held ? 'h' : 'x';
        if (write(ready[1], &state, 1) != 1) {
            _exit(1);
        }
        // Held until the parent kills it.
        for (;;) {
            pause();
        }
    }
    // With the parent's write end closed, a child that dies before writing ends the read with 0
    // bytes instead of leaving it blocked.
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    ASSERT_EQ(state, 'h');
    EXPECT_EQ(readFile(dir / DataDirLock::kFileName), std::to_string(child) + "\n");
    EXPECT_EQ(DataDirLock::take(dir, Mode::Exclusive).problem(),
              inUseBy(dir, "convoy process " + std::to_string(child)));

    kill(child, SIGKILL);
    int status = 0;
    // `kill` only sends the signal. Waiting until the child is gone ensures that its lock has been
    // dropped before the next take.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const DataDirLock next = DataDirLock::take(dir, Mode::Exclusive);
    EXPECT_EQ(next.state(), State::Held) << next.problem();
    EXPECT_EQ(readFile(dir / DataDirLock::kFileName), std::to_string(getpid()) + "\n");
}

TEST(DataDirLock, WhatAnEarlierHolderWroteNeverRefusesARun) {
    TempDir temp;
    const fs::path dir = temp.path() / "data";
    // The leftover is longer than the new id, so the exact comparison below also shows that no
    // tail of it remains.
    temp.write("data/lock", "4194304 and more than a process id would ever need\n");
    const DataDirLock lock = DataDirLock::take(dir, Mode::Exclusive);
    EXPECT_EQ(lock.state(), State::Held) << lock.problem();
    EXPECT_EQ(readFile(dir / DataDirLock::kFileName), std::to_string(getpid()) + "\n");
}

TEST(DataDirLock, ADirectoryThatCannotBeMadeIsUnavailableAndSaysWhy) {
    TempDir temp;
    const fs::path dir = temp.write("data", "a file where the directory should be");
    const DataDirLock lock = DataDirLock::take(dir, Mode::Exclusive);
    EXPECT_EQ(lock.state(), State::Unavailable);
    // `rfind` with position 0 tests for a prefix. The reason in the parentheses is left open.
    EXPECT_EQ(lock.problem().rfind("cannot lock the data directory \"" + dir.string() + "\" (", 0),
              0u)
        << lock.problem();
}

} // namespace
} // namespace engine
