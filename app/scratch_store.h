#pragma once
// Data directories that a run uses in place of the player's, so that trying a level or playing a
// replay never changes the player's progress: made in the system's temporary folder, filled from
// the player's store (or a replay's keys), and removed with all they hold when the run ends.

#include "app/options.h"
#include "engine/store/settings_store.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace app {

class ScratchDataDir {
public:
    // Null, with `error` saying why, when the folder cannot be made.
    static std::unique_ptr<ScratchDataDir> make(std::string& error);
    ~ScratchDataDir();
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Stores every entry in the scratch store, in one commit; false when it is not committed.
    bool fill(const std::vector<engine::SettingsEntry>& entries, engine::Log& log) const;
    // The device identifier the run reads (32 hexadecimal digits).
    void setDeviceId(const std::string& id) const;

private:
    explicit ScratchDataDir(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// The entries of the settings store in `dataDir`, read without changing it (none when it has
// no store).
std::vector<engine::SettingsEntry> storedEntries(const std::filesystem::path& dataDir,
                                                 engine::Log& log);

// A device identifier drawn from `seed`, for a scratch store that has none to copy.
std::string seededDeviceId(uint64_t seed);

// For `--level N`: a scratch copy of the player's store (and device identifier) with level N
// selected and open and consent given. Null, with its line printed, when it cannot be made.
std::unique_ptr<ScratchDataDir> levelDataDir(const RunOptions& r);

} // namespace app
