/*
 * Builds throwaway data directories, so that a run can read and write settings without touching
 * the player's. levelDataDir drives the work: make creates the folder, storedEntries reads the
 * player's settings, put edits that list in memory, and fill commits it to a new store. The device
 * identifier is then copied or drawn from the seed. The returned object owns the folder, so it
 * must outlive the run that uses it.
 */
#include "app/scratch_store.h"

#include "app/session.h"
#include "engine/core/log.h"
#include "game/common/StoredKeys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace app {

namespace {

// Session::open looks for the store under this same name, so the two must change together.
constexpr const char* kStoreFile = "settings.db";
constexpr const char* kDeviceIdFile = "device-id";
// Keeps the seeded identifier apart from the runtime's draws of the same seed.
constexpr uint64_t kDeviceIdStream = 0x646576696365ULL;

// `value` under `key` in `entries`, replacing what it held.
void put(std::vector<engine::SettingsEntry>& entries, std::string_view key,
         engine::SettingsValue value) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const engine::SettingsEntry& e) { return e.key == key; });
    if (it != entries.end()) {
        it->value = value;
    } else {
        entries.push_back({std::string(key), value});
    }
}

// An entry counts only if it holds an integer: a float stored under the same name is passed over,
// and the key's default is returned.
int intIn(const std::vector<engine::SettingsEntry>& entries, const game::IntKey& key) {
    for (const engine::SettingsEntry& e : entries) {
        if (const auto* i = std::get_if<int32_t>(&e.value); i != nullptr && e.key == key.name) {
            return *i;
        }
    }
    return key.def;
}

} // namespace

std::string seededDeviceId(uint64_t seed) {
    std::mt19937_64 random(seed ^ kDeviceIdStream);
    // Two 64-bit draws of 16 digits each take 32 places, and the last holds the terminating null.
    // Zero padding keeps the length fixed when a draw is small.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

std::unique_ptr<ScratchDataDir> ScratchDataDir::make(std::string& error) {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "convoy-scratch-XXXXXX").string();
    // The error code is tested first, since without a temporary folder the pattern would be a
    // relative path. mkdtemp then replaces the X's in place, so afterwards the pattern holds the
    // folder's real name.
    if (ec || mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a scratch data directory in the temporary folder";
        return nullptr;
    }
    return std::unique_ptr<ScratchDataDir>(new ScratchDataDir(pattern));
}

ScratchDataDir::~ScratchDataDir() {
    std::error_code ec;
    // Passing an error code keeps a failed removal from throwing, which in a destructor would end
    // the process.
    std::filesystem::remove_all(path_, ec);
}

bool ScratchDataDir::fill(const std::vector<engine::SettingsEntry>& entries,
                          engine::Log& log) const {
    const auto store = engine::SettingsStore::open(path_ / kStoreFile, log);
    engine::SettingsBatch batch;
    for (const engine::SettingsEntry& e : entries) {
        if (const auto* i = std::get_if<int32_t>(&e.value)) {
            batch.setInt(e.key, *i);
        } else {
            batch.setFloat(e.key, std::get<float>(e.value));
        }
    }
    const bool committed = store->commit(batch);
    store->checkpoint();
    return committed;
}

void ScratchDataDir::setDeviceId(const std::string& id) const {
    std::ofstream(path_ / kDeviceIdFile, std::ios::binary | std::ios::trunc) << id << '\n';
}

std::vector<engine::SettingsEntry> storedEntries(const std::filesystem::path& dataDir,
                                                 engine::Log& log) {
    const auto store = engine::SettingsStore::open(dataDir / kStoreFile, log, {.readOnly = true});
    return store->list();
}

std::unique_ptr<ScratchDataDir> levelDataDir(const RunOptions& r) {
    std::string error;
    auto scratch = ScratchDataDir::make(error);
    if (!scratch) {
        fail(error);
        return nullptr;
    }
    engine::Log log;
    const auto source = dataDirOf(r);
    auto entries = storedEntries(source, log);
    const int unlocked = intIn(entries, game::keys::TotalLevelsUnlocked);
    put(entries, game::keys::SelectedLevel.name, r.level);
    // The stored value is only ever raised: a player with 3 who asks for level 7 gets 7, one with
    // 9 keeps 9.
    put(entries, game::keys::TotalLevelsUnlocked.name, std::max(unlocked, r.level));
    put(entries, game::keys::PrivacyPolicy.name, 1);
    if (!scratch->fill(entries, log)) {
        fail("cannot write the scratch store in " + scratch->path().string());
        return nullptr;
    }
    // The same device as the player's, so the run's identifiers are those of a run in place; a
    // player with none yet gets one drawn from the seed, so that the run repeats.
    std::error_code ec;
    if (std::filesystem::is_regular_file(source / kDeviceIdFile, ec)) {
        std::filesystem::copy_file(source / kDeviceIdFile, scratch->path() / kDeviceIdFile, ec);
    } else {
        scratch->setDeviceId(seededDeviceId(r.seed));
    }
    return scratch;
}

} // namespace app
