// Application and device services with the headless device: web addresses, display settings,
// memory size, reachability, the device's identifier and named resources.

#include "engine/data/object_template.h"
#include "engine/scene/scene_object.h"
#include "engine/services/device_id.h"
#include "engine/services/device_services.h"
#include "engine/services/headless_device.h"
#include "engine/services/system_memory.h"
#include "engine/services/system_opener.h"
#include "engine/services/web_address.h"
#include "tests/support/runtime_fixture.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

// An assets folder with an empty build list, where named resources are looked for.
std::filesystem::path emptyAssets(const TempDir& dir) {
    // The build list names no scenes, so the runtime starts with nothing in it. The "named" folder
    // is not made here; tests that need it write files under "assets/named".
    dir.write("assets/build.json", R"({ "scenes": [] })");
    return dir.path() / "assets";
}

// Gives each test its own temporary folder and a runtime whose assets live inside it, so files a
// test writes under "assets" can be loaded by that test's services.
class ServicesTest : public testing::Test {
protected:
    ServicesTest() : f(emptyAssets(dir)) {}

    DeviceServices& services() { return f.rt().model<DeviceServices>(); }
    // The cast is to a reference, so a backend of another type throws std::bad_cast here instead
    // of handing back a null pointer.
    HeadlessDevice& device() { return dynamic_cast<HeadlessDevice&>(services().backend()); }

    // Declared before the runtime fixture because the constructor passes the folder to it. Members
    // are destroyed in reverse order, so the runtime also goes before its folder does.
    TempDir dir;
    RuntimeFixture f;
};

TEST_F(ServicesTest, OnlyHttpAndHttpsAddressesAreOpenedAndOthersAreRefusedAndLogged) {
    std::vector<std::string> trace;
    f.rt().trace().openSink([&trace](const std::string& line) { trace.push_back(line); });
    // The third address has an upper-case scheme, a mixed-case host and characters a shell would
    // act on. It must be accepted and reach the device exactly as written.
    const char* opened[] = {"https://example.com/privacy", "http://example.com",
                            "HTTPS://Example.com/a?b=c&d=$(e)"};
    for (const char* address : opened) {
        EXPECT_TRUE(services().openAddress(address)) << address;
    }
    const std::pair<const char*, const char*> refused[] = {
        {"ftp://example.com", "it is not an http or https address"},
        {"file:///etc/passwd", "it is not an http or https address"},
        {"javascript:alert(1)", "it is not an http or https address"},
        {"example.com", "it is not an http or https address"},
        {"-https://example.com", "it is not an http or https address"},
        {"https://", "it names no host"},
        {"https:///path", "it names no host"},
        {"https://example.com/a b", "it holds a space or a control character"},
        {"https://example.com/\n--help", "it holds a space or a control character"},
    };
    for (const auto& [address, why] : refused) {
        // Cleared for each address, so a count of 1 belongs to this refusal and not to an earlier
        // one.
        f.logs().clear();
        EXPECT_FALSE(services().openAddress(address)) << address;
        EXPECT_EQ(f.logs().count(std::string("open address refused: '") + address + "': " + why), 1)
            << address;
    }
    // An empty address does nothing, and says nothing.
    f.logs().clear();
    EXPECT_FALSE(services().openAddress(""));
    EXPECT_THAT(f.logs().lines(), IsEmpty());

    // The device lists the three accepted addresses and nothing else, so neither the refused ones
    // nor the empty one got as far as the backend.
    EXPECT_THAT(device().openedAddresses(), ElementsAre(opened[0], opened[1], opened[2]));
    std::vector<std::string> urls;
    // Other kinds of trace line may be mixed in, so the lines are parsed and filtered by kind
    // before the addresses are compared.
    for (const std::string& line : trace) {
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "open_url") {
            urls.push_back(j["url"]);
        }
    }
    EXPECT_THAT(urls, ElementsAre(opened[0], opened[1], opened[2]));
}

TEST_F(ServicesTest, QualityLevelsAreZeroToThreeAndAnyOtherIsRefused) {
    EXPECT_EQ(services().qualityLevel(), 2);
    // Both ends of the range are tried, and 1 comes last because the refusals below expect that
    // level to be still in force.
    for (int level : {0, 3, 1}) {
        EXPECT_TRUE(services().setQualityLevel(level));
        EXPECT_EQ(services().qualityLevel(), level);
        EXPECT_EQ(device().appliedSettings().qualityLevel, level);
    }
    // 4 and -1 lie just outside the two ends of the range. The level stays at 1 after each
    // refusal.
    for (int level : {4, -1, 100}) {
        f.logs().clear();
        EXPECT_FALSE(services().setQualityLevel(level));
        EXPECT_EQ(services().qualityLevel(), 1);
        EXPECT_EQ(f.logs().count("quality level " + std::to_string(level) +
                                 " refused: the levels are 0 (Low) to 3 (Ultra)"),
                  1);
    }
    // The second argument decides whether expensive changes are applied. Left out, as in the next
    // call, it counts as true.
    services().setQualityLevel(3, false);
    EXPECT_FALSE(device().expensiveChangesApplied());
    services().setQualityLevel(0);
    EXPECT_TRUE(device().expensiveChangesApplied());
    // Each level is a preset, lowest first.
    EXPECT_STREQ(DeviceServices::qualityPreset(0).name, "Low");
    EXPECT_STREQ(DeviceServices::qualityPreset(3).name, "Ultra");
    EXPECT_LT(DeviceServices::qualityPreset(0).shadowDistance,
              DeviceServices::qualityPreset(3).shadowDistance);
}

TEST_F(ServicesTest, DisplaySettingsOutOfRangeAreRefusedAndKeepTheirValue) {
    // Accepted values are set first, so the refusals further down have something to leave
    // unchanged. The device sees kNeverSleep as -1.
    services().setTargetFrameRate(60);
    services().setSleepTimeout(DeviceServices::kNeverSleep);
    services().setVSyncCount(0);
    EXPECT_EQ(device().appliedSettings().targetFrameRate, 60);
    EXPECT_EQ(device().appliedSettings().sleepTimeout, -1);
    EXPECT_EQ(device().appliedSettings().vSyncCount, 0);

    // Two bad values for each of the three settings make six refusals, which is the number of log
    // lines counted below. Zero is refused as a frame rate and as a sleep timeout, though it is a
    // valid vsync count.
    services().setTargetFrameRate(0);
    services().setTargetFrameRate(-5);
    services().setSleepTimeout(0);
    services().setSleepTimeout(-3);
    services().setVSyncCount(5);
    services().setVSyncCount(-1);
    EXPECT_EQ(services().targetFrameRate(), 60);
    EXPECT_EQ(services().sleepTimeout(), -1);
    EXPECT_EQ(services().vSyncCount(), 0);
    EXPECT_EQ(f.logs().count(" refused: "), 6);

    // kPlatformFrameRate is -1, so this one negative rate is accepted where -5 was refused. The
    // timeout of 30 replaces the system setting made just before it, so 30 is what the display
    // settings report.
    services().setTargetFrameRate(DeviceServices::kPlatformFrameRate);
    services().setSleepTimeout(DeviceServices::kSystemSleep);
    services().setSleepTimeout(30);
    services().setVSyncCount(2);
    EXPECT_EQ(services().display().targetFrameRate, -1);
    EXPECT_EQ(services().display().sleepTimeout, 30);
    EXPECT_EQ(services().display().vSyncCount, 2);
}

TEST_F(ServicesTest, QuitEndsTheRun) {
    EXPECT_FALSE(f.rt().quitRequested());
    services().quit();
    EXPECT_TRUE(f.rt().quitRequested());
}

TEST(ServicesMemory, TheMemoryOverrideIsUsedAndOtherwiseTheSystemsSize) {
    HeadlessOptions options;
    // The override is reported as given, in the same unit that systemMemoryMb uses.
    options.memoryMb = 1500;
    RuntimeFixture overridden({}, options);
    EXPECT_EQ(overridden.rt().model<DeviceServices>().systemMemoryMb(), 1500);

    RuntimeFixture plain;
    const int system = plain.rt().model<DeviceServices>().systemMemoryMb();
    EXPECT_GT(system, 0);
    // With no override the service must agree with a direct reading of the system.
    EXPECT_EQ(system, readSystemMemoryMb());
}

TEST(ServicesMemory, MemTotalIsReadInMebibytes) {
    // The kilobyte figure is divided by 1024 and rounded down: 16318420 / 1024 is about 15935.96,
    // which gives 15935. The next case shows that the entry need not be on the first line.
    EXPECT_EQ(memTotalMb("MemTotal:       16318420 kB\nMemFree:  1 kB\n"), 15935);
    EXPECT_EQ(memTotalMb("MemFree:  1 kB\nMemTotal: 4194304 kB\n"), 4096);
    // The name must match from the start of a line, so "SwapMemTotal" does not count. A missing
    // entry, a value that is no number and an empty text each give 0.
    EXPECT_EQ(memTotalMb("SwapMemTotal: 5 kB\n"), 0);
    EXPECT_EQ(memTotalMb("MemTotal: lots\n"), 0);
    EXPECT_EQ(memTotalMb(""), 0);
}

TEST(ServicesNetwork, ReachabilityIsASwitchThatStartsFromTheOfflineOption) {
    HeadlessOptions offline;
    offline.offline = true;
    RuntimeFixture f({}, offline);
    DeviceServices& services = f.rt().model<DeviceServices>();
    EXPECT_FALSE(services.networkReachable());
    EXPECT_EQ(services.reachability(), Reachability::None);
    auto& device = dynamic_cast<HeadlessDevice&>(services.backend());
    // Switching the device online changes what the same service object reports, so the answer
    // follows the backend and is not fixed at start.
    device.setOnline(true);
    EXPECT_TRUE(services.networkReachable());
    // The temporary fixture has default options and lives until the end of the statement, long
    // enough for its service to be asked.
    EXPECT_EQ(RuntimeFixture().rt().model<DeviceServices>().reachability(),
              Reachability::LocalNetwork);
}

// [SECTION] Device identifier

TEST(ServicesDeviceId, IsMadeOnceAndKeptInTheDataDirectory) {
    TempDir dir;
    HeadlessOptions options;
    // This subfolder does not exist yet, so keeping the identifier includes creating the folder.
    options.dataDir = dir.path() / "data";
    std::string first;
    {
        // The inner block ends the first run before its file is read and before a second runtime
        // uses the same folder.
        RuntimeFixture f({}, options);
        first = f.rt().model<DeviceServices>().deviceId();
        EXPECT_TRUE(isDeviceId(first)) << first;
        EXPECT_EQ(f.rt().model<DeviceServices>().deviceId(), first);
    }
    std::ifstream in(options.dataDir / "device-id");
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, first);
    // The next run of the same installation reports the same one, whatever its seed.
    RuntimeFixture again({}, options);
    EXPECT_EQ(again.rt().model<DeviceServices>().deviceId(), first);

    // Two installations differ.
    TempDir other;
    // Just the data folder changes between the two runs, so a different identifier has to come
    // from the different folder.
    options.dataDir = other.path();
    RuntimeFixture elsewhere({}, options);
    EXPECT_NE(elsewhere.rt().model<DeviceServices>().deviceId(), first);
}

TEST(ServicesDeviceId, ABadFileIsReplacedInOneLoggedLine) {
    TempDir dir;
    // The file is present but its content fails the identifier check, which is a different case
    // from having no file.
    const auto file = dir.write("device-id", "not an id\n");
    HeadlessOptions options;
    options.dataDir = dir.path();
    RuntimeFixture f({}, options);
    const std::string id = f.rt().model<DeviceServices>().deviceId();
    EXPECT_TRUE(isDeviceId(id));
    EXPECT_EQ(f.logs().count("does not hold a device identifier; a new one replaces it"), 1);
    // The new identifier goes into the same file, so the next run will find a good one.
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, id);
}

TEST(ServicesDeviceId, WithoutADataDirectoryNothingIsKept) {
    Log log;
    LogCapture logs(log);
    // An empty path means there is no data directory. Each call then makes a fresh identifier, and
    // this counts as normal, so nothing is logged.
    const std::string a = loadOrMakeDeviceId({}, log);
    const std::string b = loadOrMakeDeviceId({}, log);
    EXPECT_TRUE(isDeviceId(a));
    EXPECT_NE(a, b);
    EXPECT_THAT(logs.lines(), IsEmpty());
}

// [SECTION] Named resources

TEST_F(ServicesTest, ANamedResourceIsATemplateFromTheNamedFolder) {
    // The file name, the id and the object name all differ, which shows where each name comes
    // from: the template is called after its file, "NoVideo", and the copy after the "name" in the
    // JSON, "NoVideoPopup".
    dir.write("assets/named/NoVideo.json",
              R"({ "id": "popup", "name": "NoVideoPopup", "children": [ { "name": "Text" } ] })");
    const auto* popup = services().loadNamed<ObjectTemplate>("NoVideo");
    ASSERT_NE(popup, nullptr) << (f.logs().lines().empty() ? "" : f.logs().lines()[0].text);
    EXPECT_EQ(popup->name(), "NoVideo");
    // A second load returns the same pointer, so the template is loaded once and then shared.
    EXPECT_EQ(services().loadNamed<ObjectTemplate>("NoVideo"), popup);
    SceneObject& copy = f.rt().instantiate(*popup, {0, 0, 0}, {1, 0, 0, 0});
    EXPECT_EQ(copy.name(), "NoVideoPopup");
    EXPECT_EQ(copy.children().size(), 1U);
    // Two requests, two copies: the service keeps none of them.
    f.rt().instantiate(*popup, {0, 0, 0}, {1, 0, 0, 0});
    // Both copies are roots of the active scene, one from each instantiate call.
    EXPECT_EQ(f.rt().activeScene().roots().size(), 2U);
}

TEST_F(ServicesTest, AMissingOrBrokenNamedResourceIsNullAndLoggedOnce) {
    // This file exists but names a component kind that is not registered, so it fails while
    // loading. The next one is a sound template in the wrong folder.
    dir.write("assets/named/Broken.json",
              R"({ "name": "B", "components": [ { "kind": "Nope" } ] })");
    dir.write("assets/templates/OnlyATemplate.json", R"({ "name": "T" })");
    // Every name is asked for twice, yet each count below is 1: a failure is remembered and not
    // logged again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(services().loadNamed("Missing"), nullptr);
        EXPECT_EQ(services().loadNamed("Broken"), nullptr);
        EXPECT_EQ(services().loadNamed("OnlyATemplate"), nullptr);
        // The path leads to a file that exists, but a name may not climb out of the named folder.
        EXPECT_EQ(services().loadNamed("../templates/OnlyATemplate"), nullptr);
    }
    EXPECT_EQ(f.logs().count("named resource 'Missing': no file "), 1);
    EXPECT_EQ(f.logs().count("Broken.json:1: "), 1);
    EXPECT_EQ(f.logs().count("named resource 'OnlyATemplate'"), 1);
    EXPECT_EQ(f.logs().count("named resource '../templates/OnlyATemplate'"), 1);
}

// [SECTION] The system's opener

TEST(ServicesOpener, ProgramsStartWithAnArgumentVectorAndNoShell) {
    TempDir dir;
    // Every character a shell would act on, in one argument.
    const auto file = dir.path() / "a b;c&d$(echo e)|f`g`";
    std::string error;
    const auto pid = spawnProgram({"touch", file.string()}, error);
    ASSERT_TRUE(pid) << error;
    int status = 0;
    // Waiting makes sure touch has finished before the folder is inspected, and it also reaps the
    // child process.
    ASSERT_EQ(waitpid(*pid, &status, 0), *pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    // Exactly one entry means the argument arrived whole; a split name would have left several
    // files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);

    // A program that cannot be started yields an empty result and a message in error.
    EXPECT_FALSE(spawnProgram({"convoy-no-such-program"}, error));
    EXPECT_THAT(error, testing::StartsWith("cannot start convoy-no-such-program: "));
}

TEST(ServicesOpener, AnOpenerThatCannotStartIsLogged) {
    Log log;
    log.setEcho(false);
    LogCapture logs(log);
    // The second argument names the program to run, so a name that does not exist forces the
    // failure path.
    SystemOpener opener(log, "convoy-no-such-opener");
    EXPECT_FALSE(opener.open("https://example.com"));
    EXPECT_EQ(logs.count("open address 'https://example.com': cannot start convoy-no-such-opener"),
              1);
}

} // namespace
