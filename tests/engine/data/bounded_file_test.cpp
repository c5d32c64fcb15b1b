// Every file the game reads is a regular file of bounded size: anything else is one line, and
// nothing is read from a device or waited for on a pipe.

#include "engine/data/asset_file.h"
#include "engine/data/bounded_file.h"
#include "engine/data/scene_reader.h"
#include "engine/input/input_script.h"
#include "engine/render/material.h"
#include "tests/support/runtime_fixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace engine;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

// Each test gets a new fixture object from googletest, so the folder, the build list and the pipe
// are set up again before every test body.
class BoundedFiles : public testing::Test {
protected:
    BoundedFiles() {
        dir.write("folder/x.json", "{}");
        dir.write("build.json", R"({ "scenes": [] })");
        // A failed mkfifo is only recorded here, since a constructor cannot use the ASSERT macros;
        // the test body still runs, and the cases that use the pipe then fail as well.
        pipe = dir.path() / "pipe.json";
        // Nothing ever writes to it: opening it for reading the usual way would wait for ever.
        EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    }

    TempDir dir;
    std::filesystem::path pipe;
};

struct Refusal {
    std::string path;
    std::string line;
};

TEST_F(BoundedFiles, AnythingButARegularFileIsOneLineNamingItAndWhatItIs) {
    const std::string folder = (dir.path() / "folder").string();
    const std::string missing = (dir.path() / "none.json").string();
    // The two devices would behave in opposite ways if read, one without end and one empty at
    // once, yet both get the same line. The last path goes through x.json as if it were a folder.
    // The system reports that with a different error code than a missing name, and it still has to
    // come out as "no such file".
    const Refusal cases[] = {
        {folder, folder + ": not a regular file (it is a folder)"},
        {"/dev/zero", "/dev/zero: not a regular file (it is a device)"},
        {"/dev/null", "/dev/null: not a regular file (it is a device)"},
        {pipe.string(), pipe.string() + ": not a regular file (it is a pipe)"},
        {missing, missing + ": no such file"},
        {folder + "/x.json/y", folder + "/x.json/y: no such file"},
    };
    for (const Refusal& c : cases) {
        // The text starts empty for each case, so a line left by the case before cannot make this
        // one pass.
        std::string error;
        EXPECT_EQ(readBoundedFile(c.path, kDataFileLimit, error), std::nullopt) << c.path;
        EXPECT_EQ(error, c.line);
    }
}

TEST_F(BoundedFiles, ARegularFileOrALinkToOneIsReadUpToItsLimit) {
    const auto file = dir.write("a.json", std::string(1024, 'x'));
    // A link is judged by what it points to, so this one counts as a regular file.
    std::filesystem::create_symlink(file, dir.path() / "link.json");
    std::string error;
    // The limit is inclusive: 1024 bytes pass a limit of 1024, and the same file is refused below
    // at 1023.
    EXPECT_EQ(readBoundedFile(file, 1024, error), std::string(1024, 'x'));
    EXPECT_EQ(readBoundedFile(dir.path() / "link.json", 1024, error), std::string(1024, 'x'));
    // An empty file is a success that holds an empty string. It must not come back as nullopt,
    // which is how a refusal is told apart.
    EXPECT_EQ(readBoundedFile(dir.write("empty.json", ""), 1024, error), "");

    EXPECT_EQ(readBoundedFile(file, 1023, error), std::nullopt);
    EXPECT_EQ(error, file.string() + ": larger than the limit of 1023 bytes for this kind of file");
}

TEST_F(BoundedFiles, AFileLargerThanItsLimitIsRefusedBeforeItIsRead) {
    // A sparse file: reading it would take the whole limit in memory and time.
    const auto file = dir.path() / "huge.json";
    dir.write("huge.json", "");
    // Growing the file sets its size without writing its contents. One byte past the limit is the
    // smallest size that has to be refused.
    std::filesystem::resize_file(file, kSceneFileLimit + 1);
    std::string error;
    EXPECT_EQ(readBoundedFile(file, kSceneFileLimit, error), std::nullopt);
    // This limit is printed in whole MiB, while limits such as 1023 or 16 are printed in bytes.
    EXPECT_EQ(error, file.string() + ": larger than the limit of 64 MiB for this kind of file");
}

// Files of /proc give their size as 0: they are read to their end, and still no further than
// the limit.
TEST_F(BoundedFiles, AFileLongerThanItsSizeSaysIsReadToItsEndWithinTheLimit) {
    std::string error;
    const auto status = readBoundedFile("/proc/self/status", kDataFileLimit, error);
    ASSERT_TRUE(status) << error;
    EXPECT_THAT(*status, testing::HasSubstr("Pid:"));
    // A check of the stated size cannot refuse this file, because 0 is below 16. Only counting the
    // bytes while they are read finds that it is too long.
    EXPECT_EQ(readBoundedFile("/proc/self/status", 16, error), std::nullopt);
    EXPECT_THAT(error,
                testing::EndsWith(": larger than the limit of 16 bytes for this kind of file"));
}

// Each reader of the game's files refuses a folder, a device and a pipe with the one line.
TEST_F(BoundedFiles, EveryReaderRefusesAFolderADeviceAndAPipe) {
    // The scene and template readers need the kinds and assets of a runtime; the other three take
    // nothing but a path.
    RuntimeFixture fixture(dir.path());
    Runtime& rt = fixture.rt();
    using Reader = std::function<std::string(const std::filesystem::path&)>;
    // The readers report in different ways, some into a list of errors and some into one string.
    // Each lambda checks that nothing was returned and reduces the report to its first line. A
    // reader that refuses without a word gives an empty string, which fails the comparison below
    // instead of calling front() on an empty list.
    const std::pair<const char*, Reader> readers[] = {
        {"scene",
         [&](const std::filesystem::path& p) {
             std::vector<std::string> errors;
             EXPECT_EQ(readSceneFile(p, "S", rt.kinds(), rt.assets(), errors), nullptr);
             return errors.empty() ? std::string() : errors.front();
         }},
        {"template",
         [&](const std::filesystem::path& p) {
             std::vector<std::string> errors;
             EXPECT_EQ(readTemplateFile(p, rt.kinds(), rt.assets(), errors), nullptr);
             return errors.empty() ? std::string() : errors.front();
         }},
        {"input script",
         [](const std::filesystem::path& p) {
             std::string error;
             EXPECT_EQ(InputScript::load(p, error), std::nullopt);
             return error;
         }},
        {"asset file",
         [](const std::filesystem::path& p) {
             std::string error;
             EXPECT_EQ(AssetFile::read(p, error), std::nullopt);
             return error;
         }},
        {"material",
         [](const std::filesystem::path& p) {
             std::vector<std::string> errors;
             EXPECT_EQ(readMaterialFile(p, errors), nullptr);
             return errors.empty() ? std::string() : errors.front();
         }},
    };
    // The second member is the wording expected inside the brackets of the line.
    const std::pair<std::filesystem::path, std::string> paths[] = {
        {dir.path() / "folder", "a folder"}, {"/dev/zero", "a device"}, {pipe, "a pipe"}};
    for (const auto& [what, read] : readers) {
        // Five readers with three paths each make fifteen checks; the reader's name is printed on
        // failure because the expected line does not contain it.
        for (const auto& [path, kind] : paths) {
            EXPECT_EQ(read(path), path.string() + ": not a regular file (it is " + kind + ")")
                << what;
        }
    }
}

TEST_F(BoundedFiles, ABuildListThatIsAFolderLeavesTheBuildWithNoScenes) {
    // Writing a file below build.json makes build.json itself a folder.
    dir.write("assets/build.json/x", "");
    // This runtime is not given the test's directory: it only supplies the log that readBuildList
    // writes to.
    RuntimeFixture fixture;
    // Unlike the other readers, this one has no error result. The caller gets an empty list, and
    // the reason is found only in the log.
    EXPECT_TRUE(readBuildList(dir.path() / "assets", fixture.rt().log()).empty());
    EXPECT_TRUE(fixture.logs().contains((dir.path() / "assets/build.json").string() +
                                        ": not a regular file (it is a folder); the build has "
                                        "no scenes"));
}

} // namespace
