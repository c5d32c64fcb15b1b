#include "engine/sdk/analytics_queue.h"

#include "engine/core/log.h"

#include <algorithm>
#include <array>
#include <sqlite3.h>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// [SECTION] SQLite handles

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Why a file could not be used; `notOurs` for garbage, damage or another program's database,
// which is moved aside. Any other failure (permissions, a full disk) leaves the file alone.
struct OpenError {
    std::string reason;
    bool notOurs = false;
};

[[noreturn]] void fail(sqlite3* db, int code) {
    const int primary = code & 0xff;
    throw OpenError{sqlite3_errmsg(db), primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT};
}

void exec(sqlite3* db, const char* sql) {
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        fail(db, code);
    }
}

Statement prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) {
        fail(db, code);
    }
    return Statement(statement);
}

std::string columnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text == nullptr
               ? std::string()
               : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
}

template <class OnRow> void forEachRow(sqlite3* db, sqlite3_stmt* statement, OnRow&& onRow) {
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        onRow(statement);
    }
    sqlite3_reset(statement);
    if (code != SQLITE_DONE) {
        fail(db, code);
    }
}

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

// [SECTION] The schema

constexpr const char* kEventsSql =
    "CREATE TABLE events (id INTEGER PRIMARY KEY, time REAL NOT NULL, session INTEGER NOT NULL, "
    "user_id TEXT, name TEXT NOT NULL, params TEXT NOT NULL)";
constexpr const char* kStateSql =
    "CREATE TABLE state (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID";
constexpr const char* kSelectEventsSql =
    "SELECT id, time, session, user_id, name, params FROM events ORDER BY id";

// A new file holds nothing; a queue holds exactly our two tables. Returns whether it is new.
bool checkSchema(sqlite3* db) {
    std::vector<std::string> schema;
    const Statement query = prepare(db, "SELECT sql FROM sqlite_master ORDER BY name");
    forEachRow(db, query.get(), [&](sqlite3_stmt* row) { schema.push_back(columnText(row, 0)); });
    if (schema.empty()) {
        return true;
    }
    if (schema != std::vector<std::string>{kEventsSql, kStateSql}) {
        throw OpenError{"it holds other tables than an analytics queue's", true};
    }
    return false;
}

void checkIntact(sqlite3* db) {
    std::string verdict;
    const Statement query = prepare(db, "PRAGMA quick_check");
    forEachRow(db, query.get(), [&](sqlite3_stmt* row) {
        if (verdict.empty()) {
            verdict = columnText(row, 0);
        }
    });
    if (verdict != "ok") {
        throw OpenError{verdict, true};
    }
}

Connection connect(const fs::path& file, int flags) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(raw);
    if (code != SQLITE_OK) {
        fail(connection.get(), code);
    }
    return connection;
}

// [SECTION] Opening and replacing a file

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

constexpr std::array<std::string_view, 3> kFileParts = {"", "-wal", "-shm"};

// Moves the file and SQLite's side files to the first free `<file>.corrupt-N`: a stale log next
// to a new file would be replayed into it.
fs::path moveAside(const fs::path& file, std::error_code& error) {
    const auto aside = [&](int n) { return withSuffix(file, ".corrupt-" + std::to_string(n)); };
    const auto taken = [&](const fs::path& base) {
        return std::ranges::any_of(kFileParts, [&](std::string_view part) {
            std::error_code ignored;
            return fs::exists(withSuffix(base, part), ignored);
        });
    };
    int n = 1;
    while (taken(aside(n))) {
        ++n;
    }
    fs::path target = aside(n);
    for (const std::string_view part : kFileParts) {
        std::error_code ignored;
        if (fs::exists(withSuffix(file, part), ignored)) {
            fs::rename(withSuffix(file, part), withSuffix(target, part), error);
            if (error) {
                break;
            }
        }
    }
    return target;
}

Connection openFile(const fs::path& file) {
    Connection connection = connect(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* db = connection.get();
    if (sqlite3_db_readonly(db, "main") == 1) {
        throw OpenError{"the file is read-only"};
    }
    // A file found not to be ours is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    checkIntact(db);
    const bool isNew = checkSchema(db);
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    if (isNew) {
        exec(db, kEventsSql);
        exec(db, kStateSql);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return connection;
}

std::string quoted(const fs::path& file) {
    return "\"" + file.string() + "\"";
}

constexpr const char* kNotKept = "; analytics events will not be kept this run";

std::optional<Connection> openOrReplace(const fs::path& file, Log& log) {
    std::error_code error;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), error);
    }
    if (error) {
        log.error("analytics: cannot use " + quoted(file) +
                  " (cannot create its folder: " + error.message() + ")" + kNotKept);
        return std::nullopt;
    }
    try {
        return openFile(file);
    } catch (const OpenError& problem) {
        if (!problem.notOurs) {
            log.error("analytics: cannot use " + quoted(file) + " (" + problem.reason + ")" +
                      kNotKept);
            return std::nullopt;
        }
        const std::string unreadable =
            "analytics: " + quoted(file) + " is unreadable (" + problem.reason + ")";
        const fs::path aside = moveAside(file, error);
        if (error) {
            log.error(unreadable + " and cannot be moved aside (" + error.message() + ")" +
                      kNotKept);
            return std::nullopt;
        }
        try {
            Connection fresh = openFile(file);
            log.error(unreadable + "; moved it to " + quoted(aside) +
                      " and started an empty queue");
            return fresh;
        } catch (const OpenError& second) {
            log.error(unreadable + "; moved it to " + quoted(aside) +
                      ", but a new queue cannot be opened (" + second.reason + ")" + kNotKept);
            return std::nullopt;
        }
    }
}

QueuedEvent readEvent(sqlite3_stmt* row) {
    QueuedEvent e;
    e.id = sqlite3_column_int64(row, 0);
    e.time = sqlite3_column_double(row, 1);
    e.session = sqlite3_column_int64(row, 2);
    e.userId = columnText(row, 3);
    e.name = columnText(row, 4);
    e.parameters = nlohmann::ordered_json::parse(columnText(row, 5), nullptr, false);
    if (e.parameters.is_discarded()) {
        e.parameters = nlohmann::ordered_json::object();
    }
    return e;
}

} // namespace

// [SECTION] AnalyticsQueue

struct AnalyticsQueue::Database {
    fs::path file;
    Connection connection;
    // Declared after the connection, so they are finalized before it closes.
    Statement insert;
    Statement selectEvents;
    Statement selectState;
    Statement writeState;

    explicit Database(fs::path f, Connection c) : file(std::move(f)), connection(std::move(c)) {
        sqlite3* db = connection.get();
        insert = prepare(db, "INSERT INTO events (time, session, user_id, name, params) "
                             "VALUES (?, ?, ?, ?, ?)");
        selectEvents = prepare(db, kSelectEventsSql);
        selectState = prepare(db, "SELECT value FROM state WHERE key = ?");
        writeState = prepare(db, "INSERT OR REPLACE INTO state (key, value) VALUES (?, ?)");
    }
};

nlohmann::ordered_json QueuedEvent::json() const {
    return {{"id", id},          {"time", time}, {"session", session},
            {"user_id", userId}, {"name", name}, {"params", parameters}};
}

std::unique_ptr<AnalyticsQueue> AnalyticsQueue::open(const fs::path& file, Log& log) {
    std::optional<Connection> connection = openOrReplace(file, log);
    if (!connection) {
        return inMemory(log);
    }
    return std::unique_ptr<AnalyticsQueue>(
        new AnalyticsQueue(log, std::make_unique<Database>(file, std::move(*connection)), true));
}

std::unique_ptr<AnalyticsQueue> AnalyticsQueue::inMemory(Log& log) {
    Connection connection = connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    exec(connection.get(), kEventsSql);
    exec(connection.get(), kStateSql);
    return std::unique_ptr<AnalyticsQueue>(new AnalyticsQueue(
        log, std::make_unique<Database>(":memory:", std::move(connection)), false));
}

AnalyticsQueue::AnalyticsQueue(Log& log, std::unique_ptr<Database> database, bool persistent)
    : log_(log), database_(std::move(database)), persistent_(persistent) {}

AnalyticsQueue::~AnalyticsQueue() = default;

bool AnalyticsQueue::append(double time, std::int64_t session, std::string_view userId,
                            std::string_view name, const nlohmann::ordered_json& parameters) {
    sqlite3_stmt* insert = database_->insert.get();
    const std::string params = parameters.dump();
    sqlite3_bind_double(insert, 1, time);
    sqlite3_bind_int64(insert, 2, session);
    if (userId.empty()) {
        sqlite3_bind_null(insert, 3);
    } else {
        bindText(insert, 3, userId);
    }
    bindText(insert, 4, name);
    bindText(insert, 5, params);
    const bool written = sqlite3_step(insert) == SQLITE_DONE;
    if (!written) {
        log_.error("analytics: cannot queue \"" + std::string(name) + "\" in " +
                   quoted(database_->file) + " (" + sqlite3_errmsg(database_->connection.get()) +
                   "); the event is lost");
    }
    sqlite3_reset(insert);
    return written;
}

std::vector<QueuedEvent> AnalyticsQueue::events() const {
    std::vector<QueuedEvent> out;
    try {
        forEachRow(database_->connection.get(), database_->selectEvents.get(),
                   [&](sqlite3_stmt* row) { out.push_back(readEvent(row)); });
    } catch (const OpenError& e) {
        log_.error("analytics: cannot read " + quoted(database_->file) + " (" + e.reason + ")");
    }
    return out;
}

void AnalyticsQueue::clear() {
    if (sqlite3_exec(database_->connection.get(), "DELETE FROM events", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        log_.error("analytics: cannot clear " + quoted(database_->file) + " (" +
                   sqlite3_errmsg(database_->connection.get()) + ")");
    }
}

std::optional<std::string> AnalyticsQueue::state(std::string_view key) const {
    sqlite3_stmt* select = database_->selectState.get();
    bindText(select, 1, key);
    std::optional<std::string> value;
    if (sqlite3_step(select) == SQLITE_ROW) {
        value = columnText(select, 0);
    }
    sqlite3_reset(select);
    return value;
}

void AnalyticsQueue::setState(std::string_view key, std::string_view value) {
    sqlite3_stmt* write = database_->writeState.get();
    bindText(write, 1, key);
    bindText(write, 2, value);
    if (sqlite3_step(write) != SQLITE_DONE) {
        log_.error("analytics: cannot save \"" + std::string(key) + "\" in " +
                   quoted(database_->file) + " (" + sqlite3_errmsg(database_->connection.get()) +
                   ")");
    }
    sqlite3_reset(write);
}

std::optional<std::vector<QueuedEvent>> readAnalyticsQueue(const fs::path& dataDir,
                                                           std::string& error) {
    const fs::path file = dataDir / kAnalyticsQueueFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        return std::vector<QueuedEvent>();
    }
    try {
        const Connection connection = connect(file, SQLITE_OPEN_READONLY);
        sqlite3* db = connection.get();
        if (checkSchema(db)) {
            return std::vector<QueuedEvent>();
        }
        std::vector<QueuedEvent> out;
        const Statement select = prepare(db, kSelectEventsSql);
        forEachRow(db, select.get(), [&](sqlite3_stmt* row) { out.push_back(readEvent(row)); });
        return out;
    } catch (const OpenError& e) {
        error = file.string() + ": cannot be read as an analytics queue (" + e.reason + ")";
        return std::nullopt;
    }
}

} // namespace engine
