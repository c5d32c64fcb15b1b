#include "engine/store/settings_store.h"

#include "engine/core/log.h"
#include "engine/store/sqlite_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

using sqlite::checkIntact;
using sqlite::columnText;
using sqlite::Connection;
using sqlite::exec;
using sqlite::fail;
using sqlite::OpenError;
using sqlite::prepare;
using sqlite::quoted;
using sqlite::Statement;

// Steps a query to its end, handing each row to `onRow`.
template <class OnRow> void forEachRow(sqlite3* db, std::string_view sql, OnRow&& onRow) {
    const Statement statement = prepare(db, sql);
    sqlite::forEachRow(db, statement.get(), onRow);
}

// [SECTION] Opening a file

constexpr const char* createTableSql =
    "CREATE TABLE settings (key TEXT PRIMARY KEY, type TEXT NOT NULL, value) WITHOUT ROWID";

struct OpenedFile {
    Connection connection;
    // Null for a file opened read-only.
    Statement write;
    std::vector<SettingsEntry> entries;
};

// A read-write open gives a read-only connection when the file cannot be written, as SQLite
// falls back on its own; the caller asks sqlite3_db_readonly.
Connection connect(const fs::path& file, const StoreOpenOptions& options) {
    const int access =
        options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &raw, access | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(raw);
    if (code != SQLITE_OK) {
        fail(connection.get(), code);
    }
    sqlite3_busy_timeout(connection.get(), static_cast<int>(options.busyTimeout.count()));
    // Closing would otherwise fold a write-ahead log into the file, or empty an invalid one,
    // before a file found not to be ours is moved aside.
    sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return connection;
}

// A new file holds nothing; a settings store holds exactly our table. Returns whether it is new.
bool checkSchema(sqlite3* db) {
    std::vector<std::string> schema;
    forEachRow(db, "SELECT sql FROM sqlite_master",
               [&](sqlite3_stmt* row) { schema.push_back(columnText(row, 0)); });
    if (!schema.empty() && (schema.size() != 1 || schema.front() != createTableSql)) {
        throw OpenError{"it holds other tables than the settings table", true};
    }
    return schema.empty();
}

std::optional<SettingsValue> readValue(sqlite3_stmt* row) {
    const std::string type = columnText(row, 1);
    const int storage = sqlite3_column_type(row, 2);
    if (type == valueTypeName(ValueType::Int) && storage == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(row, 2);
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(value);
        }
    }
    if (type == valueTypeName(ValueType::Float)) {
        // SQLite stores a NaN as NULL.
        if (storage == SQLITE_NULL) {
            return std::numeric_limits<float>::quiet_NaN();
        }
        const double value = sqlite3_column_double(row, 2);
        // Converting a finite double beyond the range of float is undefined.
        if (storage == SQLITE_FLOAT &&
            (std::isinf(value) || std::abs(value) <= std::numeric_limits<float>::max())) {
            return static_cast<float>(value);
        }
    }
    return std::nullopt;
}

std::vector<SettingsEntry> load(sqlite3* db) {
    std::vector<SettingsEntry> entries;
    forEachRow(db, "SELECT key, type, value FROM settings", [&](sqlite3_stmt* row) {
        std::string key = columnText(row, 0);
        const auto value = readValue(row);
        if (!value) {
            throw OpenError{"the entry \"" + key + "\" is neither an integer nor a float", true};
        }
        entries.push_back({std::move(key), *value});
    });
    return entries;
}

// WAL with synchronous=NORMAL commits without waiting for the disk, and a crash of the process
// still loses nothing committed. Automatic checkpoints are off because one can stall a write for
// tens of milliseconds in the middle of play.
Statement prepareForWriting(sqlite3* db, bool isNew) {
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0");
    if (isNew) {
        exec(db, createTableSql);
    }
    // The file is ours: a clean close may checkpoint it and remove the log.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return prepare(db, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?, ?, ?)",
                   SQLITE_PREPARE_PERSISTENT);
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

// A new store is made whole under a name of its own and linked into place, so processes starting
// one at the same moment never share a bare file: of two connections switching the same file to
// WAL, SQLite fails one at once instead of having it wait. Where no link can be made, the store
// is made in place.
void makeStoreIfMissing(const fs::path& file) {
    std::error_code error;
    if (fs::exists(file, error) || error) {
        return;
    }
    const fs::path fresh = withSuffix(file, ".new-" + std::to_string(getpid()));
    const auto removeFresh = [&] {
        for (const char* part : {"", "-wal", "-shm"}) {
            fs::remove(withSuffix(fresh, part), error);
        }
    };
    removeFresh();
    sqlite3* raw = nullptr;
    const int code =
        sqlite3_open_v2(fresh.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(raw);
    const bool made =
        code == SQLITE_OK &&
        // An empty store lost to a power cut is found not to be one and made again, so making it
        // waits for no disk: on a busy disk the syncs were most of a first start's launch.
        sqlite3_exec(raw, "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL", nullptr, nullptr,
                     nullptr) == SQLITE_OK &&
        sqlite3_exec(raw, createTableSql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closing folds the log into the file and removes it, so the file alone is the whole store.
    connection.reset();
    if (made) {
        // Fails when another process linked its store first, which is then the one to use.
        ::link(fresh.c_str(), file.c_str());
    }
    removeFresh();
}

// SQLite opens a file whose header names a write version it does not know (above 2, WAL) as
// read-only, which would leave the game unable to save for good; no file this game writes has
// one, so it is damage.
void checkWriteVersion(const fs::path& file) {
    constexpr std::string_view magic("SQLite format 3\0", 16);
    std::array<char, 20> header{};
    std::ifstream in(file, std::ios::binary);
    if (in.read(header.data(), header.size()) &&
        std::string_view(header.data(), magic.size()) == magic &&
        static_cast<unsigned char>(header[18]) > 2) {
        throw OpenError{"its header names a file format SQLite cannot write", true};
    }
}

// Throws OpenError. Everything is read and checked before the first change to the file, so a file
// that turns out not to be ours is moved aside exactly as it was found.
OpenedFile openFile(const fs::path& file, const StoreOpenOptions& options) {
    if (!options.readOnly) {
        makeStoreIfMissing(file);
        checkWriteVersion(file);
    }
    Connection connection = connect(file, options);
    sqlite3* db = connection.get();
    checkIntact(db);
    const bool isNew = checkSchema(db);
    std::vector<SettingsEntry> entries = isNew ? std::vector<SettingsEntry>() : load(db);
    Statement write;
    if (sqlite3_db_readonly(db, "main") == 0) {
        write = prepareForWriting(db, isNew);
    }
    return {std::move(connection), std::move(write), std::move(entries)};
}

constexpr const char* notSaved = "; settings will not be saved this run";

std::optional<OpenedFile> openOrReplace(const fs::path& file, const StoreOpenOptions& options,
                                        Log& log) {
    return sqlite::openOrReplace<OpenedFile>(
        file, {"settings", "store", notSaved}, log,
        [&](const fs::path& path) { return openFile(path, options); });
}

// A missing file is a store with nothing in it yet; any other problem is logged, and the file is
// left as it is.
std::optional<OpenedFile> openForReading(const fs::path& file, const StoreOpenOptions& options,
                                         Log& log) {
    std::error_code error;
    if (!fs::exists(file, error)) {
        return std::nullopt;
    }
    try {
        return openFile(file, options);
    } catch (const OpenError& problem) {
        log.error("settings: cannot read " + quoted(file) + " (" + problem.reason + ")");
        return std::nullopt;
    }
}

// [SECTION] Values

std::string_view withArticle(ValueType type) {
    return type == ValueType::Int ? "an integer" : "a float";
}

std::string toText(std::int32_t value) {
    return std::to_string(value);
}

std::string toText(float value) {
    std::array<char, 32> text{};
    auto* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

} // namespace

SettingsBatch& SettingsBatch::setInt(std::string_view key, std::int32_t value) {
    entries_.push_back({std::string(key), value});
    return *this;
}

SettingsBatch& SettingsBatch::setFloat(std::string_view key, float value) {
    entries_.push_back({std::string(key), value});
    return *this;
}

std::string_view valueTypeName(ValueType type) {
    return type == ValueType::Int ? "integer" : "float";
}

struct SettingsStore::Database {
    fs::path file;
    Connection connection;
    // Declared after the connection, so it is finalized before the connection closes. Null when
    // the file is read-only.
    Statement write;
};

// [SECTION] SettingsStore

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& file, Log& log,
                                                   const StoreOpenOptions& options) {
    std::optional<OpenedFile> opened =
        options.readOnly ? openForReading(file, options, log) : openOrReplace(file, options, log);
    if (!opened) {
        return inMemory(log);
    }
    if (!options.readOnly && !opened->write) {
        log.warning(
            "settings: " + quoted(file) +
            " is read-only; what it holds is read, but progress will not be saved this run");
    }
    auto database = std::make_unique<Database>(
        Database{file, std::move(opened->connection), std::move(opened->write)});
    return std::unique_ptr<SettingsStore>(
        new SettingsStore(log, std::move(database), std::move(opened->entries)));
}

std::unique_ptr<SettingsStore> SettingsStore::inMemory(Log& log) {
    return std::unique_ptr<SettingsStore>(new SettingsStore(log, nullptr, {}));
}

SettingsStore::SettingsStore(Log& log, std::unique_ptr<Database> database,
                             std::vector<SettingsEntry> entries)
    : log_(log), database_(std::move(database)),
      killAtWrite_(countdownFromEnvironment("CONVOY_KILL_AT_STORE_WRITE")),
      killAtRow_(countdownFromEnvironment("CONVOY_KILL_AT_STORE_ROW")) {
    for (SettingsEntry& entry : entries) {
        values_.emplace(std::move(entry.key), entry.value);
    }
}

// The kill trials (tests/kill) end the process at a chosen committed write, the moment after a
// reward or a purchase is saved and before the game goes on (CONVOY_KILL_AT_STORE_WRITE), or at
// a chosen row written and not yet committed, which for a purchase is between the balance and
// the ownership flag (CONVOY_KILL_AT_STORE_ROW).
std::int64_t SettingsStore::countdownFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    std::int64_t n = 0;
    if (text != nullptr) {
        std::from_chars(text, text + std::strlen(text), n);
    }
    return n;
}

void SettingsStore::countDown(std::int64_t& left) {
    if (left > 0 && --left == 0) {
        raise(SIGKILL);
    }
}

void SettingsStore::committed() {
    countDown(killAtWrite_);
}

// The connection's close folds the write-ahead log into the file when no other connection has it
// open, without waiting for one that has.
SettingsStore::~SettingsStore() = default;

template <class T> T SettingsStore::get(std::string_view key, T def) const {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return def;
    }
    if (const T* value = std::get_if<T>(&found->second)) {
        return *value;
    }
    log_.warning("settings: \"" + std::string(key) + "\" is stored as " +
                 std::string(withArticle(typeOfValue(found->second))) + ", read as " +
                 std::string(withArticle(typeOfValue(def))) + "; using the default " + toText(def));
    return def;
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t def) const {
    return get(key, def);
}

float SettingsStore::getFloat(std::string_view key, float def) const {
    return get(key, def);
}

bool SettingsStore::setInt(std::string_view key, std::int32_t value) {
    return set(key, value);
}

bool SettingsStore::setFloat(std::string_view key, float value) {
    return set(key, value);
}

const std::string& SettingsStore::remember(std::string_view key, SettingsValue value) {
    auto found = values_.find(key);
    if (found == values_.end()) {
        found = values_.emplace(std::string(key), value).first;
    } else {
        found->second = value;
    }
    return found->first;
}

bool SettingsStore::set(std::string_view key, SettingsValue value) {
    const std::string& stored = remember(key, value);
    if (!database_ || !database_->write) {
        return false;
    }
    if (!save(stored, value)) {
        keepUnsaved(std::span(&stored, 1), "\"" + stored + "\"");
        return false;
    }
    committed();
    saveUnsavedAfter(std::span(&stored, 1));
    return true;
}

bool SettingsStore::save(const std::string& key, SettingsValue value) {
    return writeRow(key, value);
}

bool SettingsStore::writeRow(const std::string& key, SettingsValue value) {
    sqlite3_stmt* write = database_->write.get();
    const std::string_view type = valueTypeName(typeOfValue(value));
    // The bound texts outlive the step, so SQLite need not copy them.
    sqlite3_bind_text(write, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(write, 2, type.data(), static_cast<int>(type.size()), SQLITE_STATIC);
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(write, 3, *integer);
    } else {
        sqlite3_bind_double(write, 3, std::get<float>(value));
    }
    const bool written = sqlite3_step(write) == SQLITE_DONE;
    sqlite3_reset(write);
    if (written && rowWritten_) {
        rowWritten_(key);
    }
    if (written) {
        countDown(killAtRow_);
    }
    return written;
}

// One line for the first write that fails; the ones after it say nothing until writes succeed
// again, since a full disk or a refused file fails every write.
void SettingsStore::keepUnsaved(std::span<const std::string> keys, std::string_view named) {
    if (unsaved_.empty()) {
        log_.error("settings: cannot save " + std::string(named) + " to " +
                   quoted(database_->file) + " (" + sqlite3_errmsg(database_->connection.get()) +
                   "); values are kept in memory and saved at the next write that succeeds");
    }
    for (const std::string& key : keys) {
        if (std::ranges::find(unsaved_, key) == unsaved_.end()) {
            unsaved_.push_back(key);
        }
    }
}

// After a write succeeds again (space came back, the lock was let go), the values that could not
// be saved follow it, together in one transaction: a purchase that failed (coins spent, character
// owned) must not land half.
void SettingsStore::saveUnsavedAfter(std::span<const std::string> keys) {
    if (unsaved_.empty()) {
        return;
    }
    std::erase_if(unsaved_, [&](const std::string& k) { return std::ranges::count(keys, k) > 0; });
    SettingsBatch pending;
    for (const std::string& key : unsaved_) {
        const SettingsValue& value = values_.find(key)->second;
        if (const auto* integer = std::get_if<std::int32_t>(&value)) {
            pending.setInt(key, *integer);
        } else {
            pending.setFloat(key, std::get<float>(value));
        }
    }
    if (pending.entries().empty() || saveTogether(pending)) {
        unsaved_.clear();
        log_.info("settings: saving to " + quoted(database_->file) +
                  " again; the values kept in memory are saved");
    }
}

bool SettingsStore::commit(const SettingsBatch& batch) {
    for (const SettingsEntry& entry : batch.entries()) {
        remember(entry.key, entry.value);
    }
    if (!database_ || !database_->write) {
        return false;
    }
    std::vector<std::string> keys;
    for (const SettingsEntry& entry : batch.entries()) {
        keys.push_back(entry.key);
    }
    if (!saveTogether(batch)) {
        std::string named;
        for (const std::string& key : keys) {
            named += (named.empty() ? "\"" : ", \"") + key + "\"";
        }
        keepUnsaved(keys, named);
        return false;
    }
    committed();
    saveUnsavedAfter(keys);
    return true;
}

bool SettingsStore::saveTogether(const SettingsBatch& batch) {
    sqlite3* db = database_->connection.get();
    bool saved = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (auto entry = batch.entries().begin(); saved && entry != batch.entries().end(); ++entry) {
        saved = writeRow(entry->key, entry->value);
    }
    saved = saved && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!saved) {
        // A failed step or commit may leave the transaction open, holding the writes before it.
        if (sqlite3_get_autocommit(db) == 0) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    return saved;
}

void SettingsStore::setRowWrittenHook(std::function<void(std::string_view key)> hook) {
    rowWritten_ = std::move(hook);
}

std::optional<ValueType> SettingsStore::typeOf(std::string_view key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return typeOfValue(found->second);
}

std::vector<SettingsEntry> SettingsStore::list() const {
    std::vector<SettingsEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        entries.push_back({key, value});
    }
    std::ranges::sort(entries, {}, &SettingsEntry::key);
    return entries;
}

void SettingsStore::checkpoint() {
    if (!database_ || !database_->write) {
        return;
    }
    sqlite3* db = database_->connection.get();
    // TRUNCATE also empties the log file, so it does not keep the size of the busiest level.
    const int code =
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (code != SQLITE_OK) {
        log_.warning("settings: cannot checkpoint " + quoted(database_->file) + " (" +
                     sqlite3_errmsg(db) + "); its writes stay in the write-ahead log");
    }
}

} // namespace engine
