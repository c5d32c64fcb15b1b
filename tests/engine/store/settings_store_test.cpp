/*
 * Tests the settings store through what a game would notice: the values it reads, the lines it
 * logs and what a later run finds in the file. The fixture gives each test its own directory and a
 * shared log. Tests write through one store, then close it, kill its process, lock it out or
 * damage its file, and open another to compare the full list. Reads come from the store's values
 * in memory, which can run ahead of the file after a failed write, so claims about saved data are
 * checked through a second store or a copy of the file.
 */
#include "engine/core/log.h"
#include "engine/store/settings_store.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;

// [SECTION] Helpers

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives the same 5026 bytes on every call, 26 of text and 5000 computed, so a test can write them
// and later compare the file with a fresh call. The computed part starts 7, 138, 13 and runs
// through all 256 byte values, including zero, which is why files are read and written in binary
// mode.
std::string garbage() {
    std::string bytes = "definitely not a database\n";
    for (int i = 0; i < 5000; ++i) {
        bytes += static_cast<char>((i * 131 + 7) % 256);
    }
    return bytes;
}

// `+=` appends to the name without a separator, giving "settings.db-wal"; `/` would name a file
// inside a folder called "settings.db".
fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

// A connection of its own, as another program (or another copy of the game) would hold.
class OtherConnection {
public:
    explicit OtherConnection(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    // Closing rolls back a transaction left open. Tests that run "BEGIN IMMEDIATE" rely on this to
    // free the write lock at the end of a scope.
    ~OtherConnection() { sqlite3_close(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // The assertion returns from this function only, so after a failed statement the calling test
    // is marked failed but still runs on.
    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

// Picks the setter from the type the entry holds, so `{"Volume", 1}` is stored as an integer and
// `{"Volume", 0.5f}` as a float. The setter's result is dropped; tests that expect a write to fail
// call the setters directly.
void write(SettingsStore& store, const SettingsEntry& entry) {
    if (const auto* integer = std::get_if<std::int32_t>(&entry.value)) {
        store.setInt(entry.key, *integer);
    } else {
        store.setFloat(entry.key, std::get<float>(entry.value));
    }
}

// Reads a key back through the getter of the type it was written with.
SettingsValue readLike(const SettingsStore& store, const SettingsEntry& entry) {
    // The getter must match the stored type: the other one would return the default and log a
    // warning, which would also break the checks for an empty log.
    if (entry.type() == ValueType::Int) {
        return store.getInt(entry.key);
    }
    return store.getFloat(entry.key);
}

// The process id keeps test programs running side by side apart, and the counter keeps tests
// within one program apart: process 4321 gets names ending in "4321-1", then "4321-2".
fs::path uniqueDirectory() {
    static int count = 0;
    return fs::temp_directory_path() /
           ("convoy-settings-test-" + std::to_string(getpid()) + "-" + std::to_string(++count));
}

class SettingsStoreTest : public testing::Test {
protected:
    SettingsStoreTest() {
        log.setEcho(false);
        // Process ids are reused, so a killed earlier run may have left a directory of this name
        // with an old store in it.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~SettingsStoreTest() override {
        // The overload taking an error code does not throw, which matters in a destructor, where
        // an exception would end the whole test program.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Each call makes a separate store on the same path. To test what was saved, the earlier store
    // has to be closed first; otherwise two are open at once.
    std::unique_ptr<SettingsStore> open() { return SettingsStore::open(file, log); }

    // What a later run would find if it were handed the file alone, without its write-ahead log.
    std::unique_ptr<SettingsStore> openCopyOfTheFileAlone() {
        // The numbered folder lets one test take several copies, since `copy_file` fails when its
        // target exists. It also ensures that no earlier copy's write-ahead log lies beside the
        // new one.
        const fs::path copy = dir / ("copy-" + std::to_string(++copies)) / "settings.db";
        fs::create_directories(copy.parent_path());
        fs::copy_file(file, copy);
        return SettingsStore::open(copy, log);
    }

    // Must stay declared before `file`, which is built from it: members are initialised in order
    // of declaration.
    const fs::path dir = uniqueDirectory();
    // The store's folder does not exist yet, so every test also covers creating it.
    const fs::path file = dir / "data" / "settings.db";
    Log log;
    int copies = 0;
};

// [SECTION] Values and their types

enum class ReadBack { SameStore, NextStoreOnTheFile, InMemoryStore };

// Also supplies the test names, so each result must be unique and made of letters, digits or
// underscores.
const char* nameOf(ReadBack readBack) {
    switch (readBack) {
    case ReadBack::SameStore:
        return "SameStore";
    case ReadBack::NextStoreOnTheFile:
        return "NextStoreOnTheFile";
    case ReadBack::InMemoryStore:
        return "InMemoryStore";
    }
    return "";
}

// GoogleTest finds this overload by the argument's type and uses it to print the parameter in
// place of a raw number.
void PrintTo(ReadBack readBack, std::ostream* out) {
    *out << nameOf(readBack);
}

class SettingsStoreRoundTrip : public SettingsStoreTest,
                               public testing::WithParamInterface<ReadBack> {};

// Twelve writes leave ten entries. "Coins" goes from 10 to 25, and "Volume" changes type from
// integer 1 to float 0.5. Keys differing only in case or a leading zero stay apart, and the empty
// key is a key like the others. Byte order puts "UnlockedPlayer03" before "UnlockedPlayer3", and
// "unlockedplayer3" last, because capitals sort before small letters.
TEST_P(SettingsStoreRoundTrip, KeepsTheLastValueAndTypeOfEachExactKey) {
    const std::vector<SettingsEntry> writes = {
        {"Coins", 10},
        {"UnlockedPlayer3", 1},
        {"UnlockedPlayer03", 2},
        {"unlockedplayer3", 3},
        {"Volume", 1},
        {"Coins", 25},
        {"Volume", 0.5f},
        {"Lowest", std::numeric_limits<std::int32_t>::min()},
        {"Highest", std::numeric_limits<std::int32_t>::max()},
        {"Sensitivity", -3.75f},
        {"Größe", 1.5f},
        {"", 7},
    };
    // In the order of the key's bytes.
    const std::vector<SettingsEntry> expected = {
        {"", 7},
        {"Coins", 25},
        {"Größe", 1.5f},
        {"Highest", std::numeric_limits<std::int32_t>::max()},
        {"Lowest", std::numeric_limits<std::int32_t>::min()},
        {"Sensitivity", -3.75f},
        {"UnlockedPlayer03", 2},
        {"UnlockedPlayer3", 1},
        {"Volume", 0.5f},
        {"unlockedplayer3", 3},
    };

    std::unique_ptr<SettingsStore> writer =
        GetParam() == ReadBack::InMemoryStore ? SettingsStore::inMemory(log) : open();
    for (const SettingsEntry& entry : writes) {
        write(*writer, entry);
    }
    if (GetParam() == ReadBack::NextStoreOnTheFile) {
        // Assigning straight from `open()` would open the second store before the first one
        // closes, so the explicit reset comes first.
        writer.reset();
        writer = open();
    }

    // Starts after the writes and the reopening, so the empty check at the end covers the listing
    // and reads alone.
    LogCapture capture(log);
    EXPECT_EQ(writer->list(), expected);
    for (const SettingsEntry& entry : expected) {
        EXPECT_EQ(writer->typeOf(entry.key), entry.type()) << entry.key;
        EXPECT_EQ(readLike(*writer, entry), entry.value) << entry.key;
    }
    EXPECT_TRUE(capture.lines().empty());
}

// With the empty prefix the names start directly with the suite, and the function at the end
// replaces the index with a readable suffix.
INSTANTIATE_TEST_SUITE_P(, SettingsStoreRoundTrip,
                         testing::Values(ReadBack::SameStore, ReadBack::NextStoreOnTheFile,
                                         ReadBack::InMemoryStore),
                         [](const testing::TestParamInfo<ReadBack>& info) {
                             // Takes the text from the same function that prints the parameter, so
                             // the test's name and its failure output agree.
                             return std::string(nameOf(info.param));
                         });

TEST_F(SettingsStoreTest, FloatsSQLiteTreatsSpeciallyComeBackBitForBit) {
    const std::vector<float> values = {
        -0.0f,
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        0.1f,
    };
    {
        // The inner block closes this store, so the values read afterwards come from the file and
        // not from its memory.
        auto store = open();
        for (std::size_t i = 0; i < values.size(); ++i) {
            store->setFloat("f" + std::to_string(i), values[i]);
        }
        // Kept out of `values` because the bits of a NaN are not promised, only that it is one.
        // The read below passes 1.0f as the default, so falling back to it would be noticed.
        store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    }
    auto store = open();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Comparing bits is stricter than `==`, which would accept 0.0f in place of -0.0f.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store->getFloat("f" + std::to_string(i))),
                  std::bit_cast<std::uint32_t>(values[i]))
            << values[i];
    }
    // SQLite keeps a NaN as NULL; it must still read as a float NaN, not as damage.
    EXPECT_TRUE(std::isnan(store->getFloat("nan", 1.0f)));
    EXPECT_EQ(store->typeOf("nan"), ValueType::Float);
}

TEST_F(SettingsStoreTest, KeysThatDoNotMatchExactlyReadAsTheDefaultQuietly) {
    auto store = open();
    store->setInt("Coins", 5);
    store->setFloat("Volume", 0.5f);

    LogCapture capture(log);
    // "Coins\0"sv is six characters long. A lookup that stopped at the zero byte would wrongly
    // find "Coins" and return 5. The second default in each pair shows that the caller's value
    // comes back, not a fixed zero.
    for (const std::string_view key :
         {"coins"sv, "COINS"sv, "Coin"sv, "Coins "sv, " Coins"sv, "Coins\0"sv, ""sv, "Volume2"sv}) {
        EXPECT_EQ(store->getInt(key), 0) << key;
        EXPECT_EQ(store->getInt(key, -7), -7) << key;
        EXPECT_EQ(store->getFloat(key), 0.0f) << key;
        EXPECT_EQ(store->getFloat(key, 2.5f), 2.5f) << key;
        EXPECT_EQ(store->typeOf(key), std::nullopt) << key;
    }
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SettingsStoreTest, ReadingTheOtherTypeGivesTheDefaultAndLogsEveryRead) {
    auto store = open();
    store->setInt("Vol", 3);
    store->setFloat("Speed", 1.25f);

    LogCapture capture(log);
    // The same mistaken read is made twice on purpose: unlike failed writes, which are reported
    // once, each of these logs its own line, so three reads give three lines.
    EXPECT_EQ(store->getFloat("Vol", 1.0f), 1.0f);
    EXPECT_EQ(store->getFloat("Vol", 1.0f), 1.0f);
    EXPECT_EQ(store->getInt("Speed", -4), -4);

    ASSERT_EQ(capture.lines().size(), 3u);
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.level, LogLevel::Warning);
    }
    EXPECT_EQ(capture.lines()[0].text,
              R"(settings: "Vol" is stored as an integer, read as a float; using the default 1)");
    EXPECT_EQ(capture.lines()[1].text, capture.lines()[0].text);
    EXPECT_EQ(
        capture.lines()[2].text,
        R"(settings: "Speed" is stored as a float, read as an integer; using the default -4)");
    // A mistaken read changes nothing.
    EXPECT_EQ(store->getInt("Vol"), 3);
    EXPECT_EQ(store->getFloat("Speed"), 1.25f);
}

// [SECTION] Durability

TEST_F(SettingsStoreTest, WritesSurviveAProcessKilledWithTheStoreOpen) {
    // No store is open in the parent at this point. An SQLite connection must not be carried
    // across a fork, so the child opens its own.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = open();
        store->setInt("Coins", 12);
        store->setFloat("Volume", 0.25f);
        // No destructor, no checkpoint, no close: what a crash leaves behind.
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that ended in another way might have closed its store, and the test would then say
    // nothing about a crash.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The writes exist only in the write-ahead log, so reading them takes a recovery.
    ASSERT_GT(fs::file_size(withSuffix(file, "-wal")), 0u);

    LogCapture capture(log);
    EXPECT_EQ(open()->list(), (std::vector<SettingsEntry>{{"Coins", 12}, {"Volume", 0.25f}}));
    EXPECT_TRUE(capture.lines().empty());
}

// A purchase's two writes, with the process killed after the row named `killAfter` reaches the
// file (or after the commit, for an empty name): the file must hold both writes or neither.
TEST_F(SettingsStoreTest, ABatchKilledBeforeItsCommitLeavesNoneOfItsWrites) {
    struct Case {
        std::string_view killAfter;
        std::vector<SettingsEntry> found;
    };
    const std::vector<SettingsEntry> before = {{"TotalCoinsEarned", 1000}};
    const std::vector<SettingsEntry> bought = {{"TotalCoinsEarned", 0}, {"UnlockedPlayer1", 1}};
    // Stopping after the first row, or after both rows but before the commit, must leave the 1000
    // coins and no unlocked player. The empty name matches neither key, so the commit completes
    // and the later kill leaves 0 coins and the player unlocked.
    for (const Case& c :
         {Case{"TotalCoinsEarned", before}, Case{"UnlockedPlayer1", before}, Case{"", bought}}) {
        SCOPED_TRACE(c.killAfter);
        // Each case starts without a file; otherwise rows from the case before would show up in
        // the list.
        fs::remove_all(file.parent_path());
        // The temporary store closes at the end of this statement, before the fork, and leaves the
        // starting balance on disk.
        open()->setInt("TotalCoinsEarned", 1000);

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            auto store = open();
            // Runs after a row is written inside the transaction, which is the only moment when
            // half a purchase could exist.
            store->setRowWrittenHook([&](std::string_view key) {
                if (key == c.killAfter) {
                    kill(getpid(), SIGKILL);
                }
            });
            store->commit(
                SettingsBatch().setInt("TotalCoinsEarned", 0).setInt("UnlockedPlayer1", 1));
            // Reached only if the hook did not fire. Should a named row never trigger it, the
            // batch would be committed and the comparison with `before` would fail.
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        LogCapture capture(log);
        EXPECT_EQ(open()->list(), c.found);
        EXPECT_TRUE(capture.lines().empty());
    }
}

TEST_F(SettingsStoreTest, AFailedBatchIsOneLineSavesNothingAndLandsWholeWithTheNextWrite) {
    auto store = open();
    store->setInt("TotalCoinsEarned", 1000);
    {
        OtherConnection other(file);
        // Takes the write lock at once, without changing a row, while readers can still get in.
        other.exec("BEGIN IMMEDIATE");
        LogCapture capture(log);
        EXPECT_FALSE(store->commit(
            SettingsBatch().setInt("TotalCoinsEarned", 0).setInt("UnlockedPlayer1", 1)));
        ASSERT_EQ(capture.lines().size(), 1u);
        // One line has to name both keys, so the batch is reported as a unit and not once for each
        // row.
        EXPECT_NE(capture.lines()[0].text.find(R"("TotalCoinsEarned", "UnlockedPlayer1")"),
                  std::string::npos)
            << capture.lines()[0].text;
        // The game goes on with the new values although the commit returned false; memory and file
        // now differ.
        EXPECT_EQ(store->getInt("TotalCoinsEarned"), 0);
        EXPECT_EQ(store->getInt("UnlockedPlayer1"), 1);
    }
    Log quiet;
    quiet.setEcho(false);
    // A second store sees what the file holds, and 1000 shows that neither row was saved. Its own
    // log keeps its messages away from the fixture's.
    EXPECT_EQ(SettingsStore::open(file, quiet, {.readOnly = true})->list(),
              (std::vector<SettingsEntry>{{"TotalCoinsEarned", 1000}}));
    // The store writes again once the other writer is gone, the batch kept in memory with it.
    EXPECT_TRUE(store->commit(SettingsBatch().setInt("Lives", 3).setFloat("Vol", 0.5f)));
    // Closing first makes the final list a test of the file. It holds four entries: two from the
    // failed batch and two from the one that succeeded.
    store.reset();
    EXPECT_EQ(open()->list(),
              (std::vector<SettingsEntry>{
                  {"Lives", 3}, {"TotalCoinsEarned", 0}, {"UnlockedPlayer1", 1}, {"Vol", 0.5f}}));
}

TEST_F(SettingsStoreTest, OnlyACheckpointFoldsWritesIntoTheFileItself) {
    auto store = open();
    // More commits than SQLite's default interval for automatic checkpoints (1000 pages).
    for (int i = 1; i <= 1200; ++i) {
        store->setInt("Coins", i);
    }
    LogCapture capture(log);
    // The copy lacks the write-ahead log, so the default -1 shows that none of the 1200 values has
    // reached the file itself. An automatic checkpoint would have left one of them there. After
    // the explicit checkpoint the same kind of copy reads 1200.
    EXPECT_EQ(openCopyOfTheFileAlone()->getInt("Coins", -1), -1);
    store->checkpoint();
    EXPECT_EQ(openCopyOfTheFileAlone()->getInt("Coins", -1), 1200);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SettingsStoreTest, FailedWritesSaySoOnceHoldInMemoryAndLandWithTheNextWrite) {
    auto store = open();
    EXPECT_TRUE(store->setInt("Coins", 1));
    LogCapture capture(log);
    {
        // Another connection holding the write lock makes the store's next writes fail at once.
        OtherConnection other(file);
        other.exec("BEGIN IMMEDIATE");
        EXPECT_FALSE(store->setInt("Coins", 2));
        EXPECT_FALSE(store->setFloat("Volume", 0.5f));
        EXPECT_FALSE(store->setInt("Coins", 4));

        // Three failed writes give a single error, which names the key of the first. Memory still
        // follows each of them, so "Coins" reads 4 and not 2.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
        EXPECT_NE(capture.lines()[0].text.find("\"Coins\""), std::string::npos);
        EXPECT_EQ(store->getInt("Coins"), 4);
        EXPECT_EQ(store->getFloat("Volume"), 0.5f);
    }
    // The first write that gets through also saves what was held back, and the second log line, at
    // info level, reports the recovery. Only the latest value of each key lands: "Coins" is 4 in
    // the file, and the 2 is gone.
    EXPECT_TRUE(store->setInt("Lives", 3));
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[1].level, LogLevel::Info);
    store.reset();
    EXPECT_EQ(open()->list(),
              (std::vector<SettingsEntry>{{"Coins", 4}, {"Lives", 3}, {"Volume", 0.5f}}));
}

// The kernel refuses to grow any file of this process past `bytes`, as a full disk refuses a
// write: the store's write-ahead log cannot take another page.
class FileSizeLimit {
public:
    // Going over the limit normally raises SIGXFSZ, which would end the test program. With the
    // signal ignored, the write returns an error the store can handle. Only the soft limit is
    // lowered, so the destructor can raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back up before the signal's default action returns; in the other order a
        // write in between could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

TEST_F(SettingsStoreTest, OnAFullDiskTheGameKeepsItsValuesAndSavesThemOnceSpaceReturns) {
    auto store = open();
    EXPECT_TRUE(store->setInt("Coins", 10));
    // Moves the saved 10 into the file itself before space runs out, so the reader below does not
    // depend on further log pages.
    store->checkpoint();
    LogCapture capture(log);
    {
        const FileSizeLimit full(0);
        EXPECT_FALSE(store->setInt("Coins", 20));
        EXPECT_FALSE(store->setInt("Char2Owned", 1));
        EXPECT_EQ(store->getInt("Coins"), 20);
        EXPECT_EQ(store->getInt("Char2Owned"), 1);
        // Nothing half-written: a reader beside the game sees the last value that was saved.
        Log quiet;
        quiet.setEcho(false);
        EXPECT_EQ(SettingsStore::open(file, quiet, {.readOnly = true})->list(),
                  (std::vector<SettingsEntry>{{"Coins", 10}}));
    }
    // Two writes failed but only one line was logged. It names the file, so a player or maintainer
    // can tell which disk is full.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].text.find(file.string()), std::string::npos);
    // Saving "Level" also brings "Coins" and "Char2Owned" to the file, without the game setting
    // them again.
    EXPECT_TRUE(store->setInt("Level", 2));
    store.reset();
    EXPECT_EQ(open()->list(),
              (std::vector<SettingsEntry>{{"Char2Owned", 1}, {"Coins", 20}, {"Level", 2}}));
}

TEST_F(SettingsStoreTest, AWriteWaitsForAnotherWriterOnlyAsLongAsAskedAndThenFails) {
    // Creates the folder, the file and its table before the other connection needs them; SQLite
    // does not create a missing folder.
    open()->setInt("Coins", 1);
    OtherConnection other(file);
    other.exec("BEGIN IMMEDIATE");
    // Gives up after 20 ms, so the test stays short while the lock is held by a connection in the
    // same thread, which cannot let go during the wait.
    auto store = SettingsStore::open(file, log, {.busyTimeout = std::chrono::milliseconds(20)});
    LogCapture capture(log);
    EXPECT_FALSE(store->setInt("Coins", 2));
    EXPECT_EQ(capture.count("\"Coins\""), 1);
    other.exec("ROLLBACK");
    EXPECT_TRUE(store->setInt("Coins", 3));
}

// [SECTION] Files that can be read but not written

// Has SQLite open every main database file read-only, as the system makes it do for a file the
// process may not write. Permission bits do not stop root, who runs these tests here and in CI.
class MainFilesOpenReadOnly {
public:
    // The shim starts as a copy of the default file layer and differs in its name, its data
    // pointer and its open function. `real_` has to be declared first because `shim_` is copied
    // from it.
    MainFilesOpenReadOnly() : real_(sqlite3_vfs_find(nullptr)), shim_(*real_) {
        shim_.zName = "main-files-read-only";
        shim_.pAppData = real_;
        shim_.xOpen = &openReadOnly;
        // The 1 makes the shim the default, so a store that names no file layer goes through it
        // without being told. SQLite keeps the address of `shim_`, hence the deleted copy
        // operations.
        sqlite3_vfs_register(&shim_, 1);
    }
    ~MainFilesOpenReadOnly() {
        // Connections opened through the shim must be closed by now, as they still refer to it.
        // Registering the real layer again makes it the default for later tests.
        sqlite3_vfs_unregister(&shim_);
        sqlite3_vfs_register(real_, 1);
    }
    MainFilesOpenReadOnly(const MainFilesOpenReadOnly&) = delete;
    MainFilesOpenReadOnly& operator=(const MainFilesOpenReadOnly&) = delete;

private:
    static int openReadOnly(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                            int* outFlags) {
        // Only the main database is affected; write-ahead logs and other side files keep the flags
        // they came with. Read-write and create are cleared because neither goes together with
        // read-only.
        if ((flags & SQLITE_OPEN_MAIN_DB) != 0) {
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        // The real layer receives its own structure, not the shim's, whose data pointer was
        // replaced to lead here.
        auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
        return real->xOpen(real, name, file, flags, outFlags);
    }

    sqlite3_vfs* real_;
    sqlite3_vfs shim_;
};

// Listed in byte order of the keys, the order `list()` returns, so it can serve both as the input
// and as the expected result.
const std::vector<SettingsEntry> progress = {
    {"Privacy Policy Accepted", 1}, {"TotalCoinsEarned", 1150}, {"Vol", 0.5f}};

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenIsReadAndSaysOnceThatNothingWillBeSaved) {
    {
        auto store = open();
        for (const SettingsEntry& entry : progress) {
            write(*store, entry);
        }
    }
    {
        // Declared before the store so that it is destroyed after it, even when an assertion
        // leaves the block early.
        MainFilesOpenReadOnly readOnly;
        LogCapture capture(log);
        auto store = open();
        EXPECT_EQ(store->list(), progress);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(capture.lines()[0].text,
                  "settings: \"" + file.string() +
                      "\" is read-only; what it holds is read, but progress will not be saved "
                      "this run");

        // Writes hold for this run only, and say nothing more.
        EXPECT_FALSE(store->setInt("TotalCoinsEarned", 1300));
        EXPECT_FALSE(store->setFloat("Vol", 1.0f));
        EXPECT_EQ(store->getInt("TotalCoinsEarned"), 1300);
        // Neither a checkpoint nor closing may add a message: the warning at opening already
        // covered the whole run, so the count stays at 1.
        store->checkpoint();
        store.reset();
        EXPECT_EQ(capture.lines().size(), 1u);
    }
    // A file that is merely read-only is not damaged, so it must not be moved aside, and 1300 must
    // not appear in it.
    EXPECT_FALSE(fs::exists(withSuffix(file, ".corrupt-1")));
    EXPECT_EQ(open()->list(), progress);
}

TEST_F(SettingsStoreTest, AReadOnlyOpenSeesAWritersCommitsAndChangesNothing) {
    auto writer = open();
    for (const SettingsEntry& entry : progress) {
        write(*writer, entry);
    }
    // The writes are in the write-ahead log only, as while a game runs.
    LogCapture capture(log);
    auto reader = SettingsStore::open(file, log, {.readOnly = true});
    EXPECT_EQ(reader->list(), progress);
    // Refused without a log line, unlike a failed write in a normal store, because the caller
    // asked for read-only.
    EXPECT_FALSE(reader->setInt("TotalCoinsEarned", 0));
    reader.reset();
    // Still -1 after the reader has closed, which shows that it did not fold the writer's log into
    // the file.
    EXPECT_EQ(openCopyOfTheFileAlone()->getInt("TotalCoinsEarned", -1), -1);
    EXPECT_EQ(writer->getInt("TotalCoinsEarned"), 1150);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SettingsStoreTest, AReadOnlyOpenOfAMissingFileIsEmptyAndMakesNothing) {
    LogCapture capture(log);
    EXPECT_TRUE(SettingsStore::open(file, log, {.readOnly = true})->list().empty());
    // The folder is checked, not just the file, since a normal open would create both.
    EXPECT_FALSE(fs::exists(file.parent_path()));
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SettingsStoreTest, AReadOnlyOpenReportsAFileThatIsNotAStoreAndLeavesItWhereItIs) {
    fs::create_directories(file.parent_path());
    writeBytes(file, garbage());
    LogCapture capture(log);
    EXPECT_TRUE(SettingsStore::open(file, log, {.readOnly = true})->list().empty());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
    EXPECT_NE(capture.lines()[0].text.find("cannot read \"" + file.string() + "\""),
              std::string::npos);
    // A normal open would rename this file and start a new one. Read-only reports the problem and
    // leaves the bytes and the name alone.
    EXPECT_EQ(readBytes(file), garbage());
    EXPECT_FALSE(fs::exists(withSuffix(file, ".corrupt-1")));
}

// [SECTION] Unusable files

struct UnreadableFile {
    // Becomes the end of the test's name, so it must be unique in the list and hold only letters,
    // digits or underscores.
    const char* name;
    // Leaves a file at the path that is not a settings store.
    std::function<void(const fs::path&)> make;
};

// Edits the one row a store wrote, as something other than the store might.
void rewriteRow(const fs::path& file, const char* sql) {
    {
        // A log of its own, since the caller may be capturing the fixture's. The store closes at
        // the end of its statement, so the edit that follows is made with no store open.
        Log quiet;
        quiet.setEcho(false);
        SettingsStore::open(file, quiet)->setInt("Coins", 1);
    }
    OtherConnection(file).exec(sql);
}

// SQLite creates the file when it is missing, but the folder has to exist already.
void makeDatabase(const fs::path& file, const char* sql) {
    OtherConnection(file).exec(sql);
}

// The cases go from bytes SQLite rejects, through sound databases with the wrong tables, to single
// rows the store cannot represent. The `s` suffix keeps the zero byte that ends SQLite's file
// signature, so the damaged case gets past a check of the first 16 bytes. The integer case stores
// 1 << 40, or 1099511627776, where a 32-bit integer ends at 2147483647.
const std::vector<UnreadableFile> unreadableFiles = {
    {"GarbageBytes", [](const fs::path& file) { writeBytes(file, garbage()); }},
    {"DamagedDatabase",
     [](const fs::path& file) { writeBytes(file, "SQLite format 3\0"s + garbage()); }},
    {"AnotherProgramsDatabase",
     [](const fs::path& file) {
         makeDatabase(file, "CREATE TABLE scores (name TEXT, points INTEGER);"
                            "INSERT INTO scores VALUES ('ada', 10)");
     }},
    {"SettingsTableOfAnotherShape",
     [](const fs::path& file) {
         makeDatabase(file, "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT);"
                            "INSERT INTO settings VALUES ('Coins', '1')");
     }},
    {"EntryOfAnUnknownType",
     [](const fs::path& file) {
         rewriteRow(file, "UPDATE settings SET type = 'string', value = 'ada'");
     }},
    {"SchemaFormatSQLiteDoesNotKnow",
     [](const fs::path& file) {
         // Changes nothing; it is here for the valid store that `rewriteRow` makes first, in which
         // one byte is then replaced.
         rewriteRow(file, "SELECT 1");
         std::string bytes = readBytes(file);
         // The number takes four bytes with the highest first, so changing the last one turns 4
         // into 9.
         bytes[47] = 9; // the header's schema format number, 4 in every file written
         writeBytes(file, bytes);
     }},
    {"WriteVersionSQLiteDoesNotKnow",
     [](const fs::path& file) {
         rewriteRow(file, "SELECT 1");
         std::string bytes = readBytes(file);
         bytes[18] = 3; // the header's write version: 1, or 2 for a write-ahead log
         writeBytes(file, bytes);
     }},
    {"IntegerBeyond32Bits",
     [](const fs::path& file) { rewriteRow(file, "UPDATE settings SET value = 1 << 40"); }},
    {"FloatBeyondFloatRange",
     [](const fs::path& file) {
         // A finite value for SQLite's 64-bit floats, but far above the largest `float`, about
         // 3.4e38.
         rewriteRow(file, "UPDATE settings SET type = 'float', value = 1e300");
     }},
};

void PrintTo(const UnreadableFile& file, std::ostream* out) {
    *out << file.name;
}

class SettingsStoreUnreadable : public SettingsStoreTest,
                                public testing::WithParamInterface<UnreadableFile> {};

TEST_P(SettingsStoreUnreadable, IsKeptAsideAndReplacedByAnEmptyStore) {
    fs::create_directories(file.parent_path());
    GetParam().make(file);
    // Read before the store opens, as this is the reference for the copy kept aside.
    const std::string original = readBytes(file);
    const fs::path aside = withSuffix(file, ".corrupt-1");
    {
        LogCapture capture(log);
        auto store = open();
        ASSERT_EQ(capture.lines().size(), 1u);
        const auto& line = capture.lines()[0];
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_NE(line.text.find("\"" + file.string() + "\""), std::string::npos) << line.text;
        // The single error line names the old path and the new one, which is how a player could
        // find the lost progress.
        EXPECT_NE(line.text.find("\"" + aside.string() + "\""), std::string::npos) << line.text;
        EXPECT_TRUE(store->list().empty());
        store->setInt("Coins", 3);
    }
    // Byte for byte the same, so the store may not repair or rewrite the file before moving it.
    EXPECT_EQ(readBytes(aside), original);

    LogCapture capture(log);
    // The replacement is an ordinary store: it kept the 3, and opening it again has nothing to
    // report.
    EXPECT_EQ(open()->list(), (std::vector<SettingsEntry>{{"Coins", 3}}));
    EXPECT_TRUE(capture.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(, SettingsStoreUnreadable, testing::ValuesIn(unreadableFiles),
                         [](const testing::TestParamInfo<UnreadableFile>& info) {
                             return std::string(info.param.name);
                         });

// With ".corrupt-1" taken, the next free number is used, so no earlier copy is overwritten. The
// log becomes ".corrupt-2-wal", which keeps it paired with its database and out of the way of the
// new file.
TEST_F(SettingsStoreTest, EarlierCopiesAreKeptAndSideFilesMoveWithTheFile) {
    fs::create_directories(file.parent_path());
    writeBytes(withSuffix(file, ".corrupt-1"), "an earlier copy");
    writeBytes(file, garbage());
    writeBytes(withSuffix(file, "-wal"), "its log");

    LogCapture capture(log);
    open();
    // The closing quote in the pattern matches the name of the database copy and not that of its
    // "-wal" companion.
    EXPECT_EQ(capture.count(".corrupt-2\""), 1);
    EXPECT_EQ(readBytes(withSuffix(file, ".corrupt-1")), "an earlier copy");
    EXPECT_EQ(readBytes(withSuffix(file, ".corrupt-2")), garbage());
    EXPECT_EQ(readBytes(withSuffix(file, ".corrupt-2-wal")), "its log");
}

TEST_F(SettingsStoreTest, AnEmptyFileIsANewStore) {
    // What a crash while the store was first created can leave.
    fs::create_directories(file.parent_path());
    writeBytes(file, "");
    LogCapture capture(log);
    // This store closes at the end of the statement, so the 2 read on the next line comes from the
    // file.
    open()->setInt("Coins", 2);
    EXPECT_EQ(open()->getInt("Coins"), 2);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(fs::exists(withSuffix(file, ".corrupt-1")));
}

struct UnusablePath {
    const char* name;
    // Makes the path unusable for a store, in a way a later run may find fixed.
    std::function<void(const fs::path&)> block;
};

// The first case blocks creating the folder; the second puts a folder that is not empty where the
// file belongs. Neither holds a damaged store, so there is nothing to move aside.
const std::vector<UnusablePath> unusablePaths = {
    {"FolderIsAFile",
     [](const fs::path& file) { writeBytes(file.parent_path(), "where the folder should be"); }},
    {"FileIsAFolder", [](const fs::path& file) { fs::create_directories(file / "inside"); }},
};

void PrintTo(const UnusablePath& path, std::ostream* out) {
    *out << path.name;
}

class SettingsStoreUnusablePath : public SettingsStoreTest,
                                  public testing::WithParamInterface<UnusablePath> {};

TEST_P(SettingsStoreUnusablePath, LeavesThePathAloneAndKeepsValuesInMemory) {
    GetParam().block(file);
    LogCapture capture(log);
    auto store = open();
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
    EXPECT_NE(capture.lines()[0].text.find("\"" + file.string() + "\""), std::string::npos);

    // The value is kept for this run only. The error at opening already said so, which is why the
    // write adds no second line.
    store->setInt("Coins", 4);
    EXPECT_EQ(store->getInt("Coins"), 4);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_FALSE(fs::exists(withSuffix(file, ".corrupt-1")));
    // In the first case the obstacle is the parent path, so it is checked as well as the file's
    // own name.
    EXPECT_FALSE(fs::exists(withSuffix(file.parent_path(), ".corrupt-1")));
}

INSTANTIATE_TEST_SUITE_P(, SettingsStoreUnusablePath, testing::ValuesIn(unusablePaths),
                         [](const testing::TestParamInfo<UnusablePath>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace engine
