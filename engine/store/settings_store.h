#pragma once
// The settings store: the player's progress and preferences, one integer or float per key. Reads
// come from memory; every write is its own committed SQLite transaction, so a crash of the process
// loses nothing already written. Writes that must not be parted (coins paid and what they bought)
// go in a batch, committed in one transaction: a crash leaves all of them or none. Main thread
// only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Log;

enum class ValueType { Int, Float };

// "integer" or "float": the word used in log lines and in the file's type column.
std::string_view valueTypeName(ValueType type);

// The alternatives are in the order of ValueType.
using SettingsValue = std::variant<std::int32_t, float>;

inline ValueType typeOfValue(const SettingsValue& value) {
    return static_cast<ValueType>(value.index());
}

struct SettingsEntry {
    std::string key;
    SettingsValue value;

    ValueType type() const { return typeOfValue(value); }
    bool operator==(const SettingsEntry&) const = default;
};

// Writes to be committed together; see SettingsStore::commit. A later write of a key in the same
// batch wins, as it would written one by one.
class SettingsBatch {
public:
    SettingsBatch& setInt(std::string_view key, std::int32_t value);
    SettingsBatch& setFloat(std::string_view key, float value);

    const std::vector<SettingsEntry>& entries() const { return entries_; }

private:
    std::vector<SettingsEntry> entries_;
};

struct StoreOpenOptions {
    // Never changes the file: a missing file reads as empty, and one that is not a settings store
    // is reported and left where it is. For commands that only read, beside a running game.
    bool readOnly = false;
    // How long a write waits for another connection's write to end before it fails. A game's
    // writes never wait: no other process writes while it holds the data directory.
    std::chrono::milliseconds busyTimeout{0};
};

class SettingsStore {
public:
    // Opens the store kept in `file`, creating it and its folder if missing. A file that is not a
    // settings store is moved aside to `<file>.corrupt-N` and replaced by an empty store; when no
    // file can be used at all, the store lives in memory for this run. A file that can be read but
    // not written is read, and its writes are kept in memory only. Each of these logs one line.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file, Log& log,
                                               const StoreOpenOptions& options = {});
    // A store that keeps nothing once destroyed.
    static std::unique_ptr<SettingsStore> inMemory(Log& log);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    SettingsStore(SettingsStore&&) = delete;
    SettingsStore& operator=(SettingsStore&&) = delete;

    // A missing key reads as `def`; so does a key stored as the other type, which is logged.
    std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    // Replaces the key's value and type; true when the write was committed to the file. A write
    // that cannot be saved (a full disk, a file refused mid-run) holds in memory, and is saved
    // with the next write that succeeds; the first such failure is logged, once until writes
    // succeed again, and not at all for a store in memory or a read-only file, which said so once
    // when opened.
    bool setInt(std::string_view key, std::int32_t value);
    bool setFloat(std::string_view key, float value);

    // Makes every write of `batch`, in its order, and commits them in one transaction; true when
    // committed. A failed commit leaves none of them in the file; as for a single write, the new
    // values hold in memory and are saved with the next write that succeeds, and the first
    // failure is one line naming the keys.
    bool commit(const SettingsBatch& batch);

    // Runs after each row is written to the file and before its transaction commits, so for a
    // batch between its writes. For tests that stop the process at that point.
    void setRowWrittenHook(std::function<void(std::string_view key)> hook);

    std::optional<ValueType> typeOf(std::string_view key) const;
    // Every entry, sorted by the bytes of the key.
    std::vector<SettingsEntry> list() const;
    // Folds the write-ahead log into the file. Writes never do this on their own, because it can
    // stall a write for milliseconds: the runtime calls it at scene loads and at quit.
    void checkpoint();

private:
    struct Database;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Values = std::unordered_map<std::string, SettingsValue, KeyHash, std::equal_to<>>;

    SettingsStore(Log& log, std::unique_ptr<Database> database, std::vector<SettingsEntry> entries);

    template <class T> T get(std::string_view key, T def) const;
    // The stored key, now holding `value`, in memory.
    const std::string& remember(std::string_view key, SettingsValue value);
    bool set(std::string_view key, SettingsValue value);
    bool save(const std::string& key, SettingsValue value);
    bool writeRow(const std::string& key, SettingsValue value);
    bool saveTogether(const SettingsBatch& batch);
    static std::int64_t countdownFromEnvironment(const char* name);
    // Ends the process when `left` counts down to 0; 0 to begin with is never.
    static void countDown(std::int64_t& left);
    void committed();
    void keepUnsaved(std::span<const std::string> keys, std::string_view named);
    void saveUnsavedAfter(std::span<const std::string> keys);

    Log& log_;
    std::unique_ptr<Database> database_;
    Values values_;
    std::function<void(std::string_view key)> rowWritten_;
    // Keys whose last value is in memory only: its write failed.
    std::vector<std::string> unsaved_;
    // Commits left before the process kills itself (CONVOY_KILL_AT_STORE_WRITE); 0: never.
    std::int64_t killAtWrite_;
    // Rows written left before it kills itself, their transaction still open
    // (CONVOY_KILL_AT_STORE_ROW); 0: never.
    std::int64_t killAtRow_;
};

} // namespace engine
