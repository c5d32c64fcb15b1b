/*
 * Checks requests from the game and passes accepted ones to the platform backend. Display setters
 * share one path: test the range, store the value in display_, then send the whole structure
 * through changed(). The identifier and named resources are instead loaded on first request and
 * kept for the life of the model.
 */
#include "engine/services/device_services.h"

#include "engine/core/file_name.h"
#include "engine/data/object_template.h"
#include "engine/data/scene_reader.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_id.h"
#include "engine/services/web_address.h"

#include <array>

namespace engine {

namespace {

// The row index is the quality level, so the order matters; a row added here also needs
// kQualityLevels and the refusal text in setQualityLevel changed.
constexpr std::array<QualityPreset, DeviceServices::kQualityLevels> kPresets{{
    {"Low", 0.75f, 0, 0.0f, 0},
    {"Medium", 1.0f, 0, 40.0f, 1024},
    {"High", 1.0f, 2, 80.0f, 2048},
    {"Ultra", 1.0f, 4, 150.0f, 4096},
}};

} // namespace

DeviceServices::DeviceServices(Runtime& runtime, std::unique_ptr<DeviceBackend> backend,
                               ServicesOptions options)
    : runtime_(runtime), backend_(std::move(backend)), options_(std::move(options)) {}

// Defined here, where ObjectTemplate is complete, because the map of unique_ptr must be able to
// delete it.
DeviceServices::~DeviceServices() = default;

void DeviceServices::quit() {
    if (runtime_.trace().enabled()) {
        runtime_.trace().write("quit", nlohmann::ordered_json::object());
    }
    runtime_.requestQuit();
}

// True means the address was handed to the backend. An empty one returns before the check, so it
// leaves no log line.
bool DeviceServices::openAddress(std::string_view address) {
    if (address.empty()) {
        return false;
    }
    if (const std::string problem = webAddressProblem(address); !problem.empty()) {
        runtime_.log().warning("open address refused: '" + std::string(address) + "': " + problem);
        return false;
    }
    backend_->openAddress(std::string(address));
    return true;
}

// Callers store the new value first, since the backend receives display_ as it stands. Only a
// quality change can pass true.
void DeviceServices::changed(bool applyExpensiveChanges) {
    backend_->displaySettingsChanged(display_, applyExpensiveChanges);
}

// 60 and -1 are accepted; 0 and -5 are refused and leave the old rate.
void DeviceServices::setTargetFrameRate(int framesPerSecond) {
    if (framesPerSecond != kPlatformFrameRate && framesPerSecond <= 0) {
        runtime_.log().warning("target frame rate " + std::to_string(framesPerSecond) +
                               " refused: expected frames per second above 0, or -1 for the "
                               "platform's own");
        return;
    }
    display_.targetFrameRate = framesPerSecond;
    changed(false);
}

void DeviceServices::setVSyncCount(int count) {
    if (count < 0 || count > kMaxVSyncCount) {
        runtime_.log().warning("vertical sync " + std::to_string(count) +
                               " refused: expected 0 (off) to 4 (every 4th refresh)");
        return;
    }
    display_.vSyncCount = count;
    changed(false);
}

// Zero is refused along with negatives other than the two named values, so -3 fails while -2
// passes.
void DeviceServices::setSleepTimeout(int seconds) {
    if (seconds <= 0 && seconds != kNeverSleep && seconds != kSystemSleep) {
        runtime_.log().warning("screen sleep timeout " + std::to_string(seconds) +
                               " refused: expected seconds above 0, -1 (never sleep) or -2 (the "
                               "system's setting)");
        return;
    }
    display_.sleepTimeout = seconds;
    changed(false);
}

bool DeviceServices::setQualityLevel(int level, bool applyExpensiveChanges) {
    if (level < 0 || level >= kQualityLevels) {
        runtime_.log().warning("quality level " + std::to_string(level) +
                               " refused: the levels are 0 (Low) to 3 (Ultra)");
        return false;
    }
    display_.qualityLevel = level;
    changed(applyExpensiveChanges);
    return true;
}

// Throws std::out_of_range for a level outside the table; a negative one turns into a huge index
// and throws too.
const QualityPreset& DeviceServices::qualityPreset(int level) {
    return kPresets.at(static_cast<size_t>(level));
}

// An override of 0 or below asks the backend, anew on each call.
int DeviceServices::systemMemoryMb() {
    return options_.memoryMb > 0 ? options_.memoryMb : backend_->systemMemoryMb();
}

// Empty means not loaded yet. The loader returns 32 digits even when it cannot keep them, so it
// runs once and the answer stays the same for the run.
const std::string& DeviceServices::deviceId() {
    if (deviceId_.empty()) {
        deviceId_ = loadOrMakeDeviceId(options_.dataDir, runtime_.log());
    }
    return deviceId_;
}

const Asset* DeviceServices::loadNamed(std::string_view name) {
    // A stored null also counts as found, which is how a remembered miss returns without touching
    // the disk.
    if (auto it = named_.find(name); it != named_.end()) {
        return it->second.get();
    }
    // Stays null on each failing path below, and that null is what gets stored.
    std::unique_ptr<ObjectTemplate> made;
    const auto file = runtime_.config().assetsDir / "named" / (std::string(name) + ".json");
    std::error_code ec;
    // The name test comes first, so a name it refuses never reaches the file system.
    if (!isPlainFileName(name) || !std::filesystem::is_regular_file(file, ec)) {
        runtime_.log().warning("named resource '" + std::string(name) + "': no file " +
                               file.string());
    } else {
        std::vector<std::string> errors;
        auto desc = readTemplateFile(file, runtime_.kinds(), runtime_.assets(), errors);
        for (const std::string& e : errors) {
            runtime_.log().error(e);
        }
        // Errors are logged whether or not a description came back; only its presence decides if a
        // template is made.
        if (desc) {
            made = std::make_unique<ObjectTemplate>(std::move(desc), file);
            made->setName(std::string(name));
        }
    }
    // A miss is remembered too, so it is reported once.
    return named_.emplace(std::string(name), std::move(made)).first->second.get();
}

} // namespace engine
