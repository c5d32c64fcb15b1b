/*
 * Keeps analytics events and a small key-value state in a SQLite database. Opening a file checks
 * that it is intact and has the expected tables before anything is changed in it, and falls back
 * to a database in memory when that yields no connection. The prepared statements live beside
 * their connection in Database and are shared by the calls, each of which binds, steps and resets
 * one. readAnalyticsQueue() is a separate path that opens the file read-only but uses the same
 * schema check and row decoding.
 */
#include "engine/sdk/analytics_queue.h"

#include "engine/core/log.h"
#include "engine/store/sqlite_file.h"

#include <algorithm>
#include <sqlite3.h>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

using sqlite::checkIntact;
using sqlite::columnText;
using sqlite::Connection;
using sqlite::exec;
using sqlite::fail;
using sqlite::forEachRow;
using sqlite::OpenError;
using sqlite::quoted;
using sqlite::Statement;

// The persistent flag tells SQLite that the statement will be kept and reused for a long time.
Statement prepare(sqlite3* db, std::string_view sql) {
    return sqlite::prepare(db, sql, SQLITE_PREPARE_PERSISTENT);
}

// Parameter indexes count from 1. SQLITE_TRANSIENT makes SQLite copy the text during the call, so
// the view need not live until the step, and the explicit length means it needs no terminating
// zero.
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
// readEvent() takes the columns by position, so their order here and there must change together.
// New rows get an id above the largest one present, which makes id order the order of insertion.
constexpr const char* kSelectEventsSql =
    "SELECT id, time, session, user_id, name, params FROM events ORDER BY id";

// A new file holds nothing; a queue holds exactly our two tables. Returns whether it is new.
bool checkSchema(sqlite3* db) {
    std::vector<std::string> schema;
    // SQLite keeps the text of each CREATE statement, and that text is compared with the constants
    // above. Changing even the spacing in one of them would make existing queues count as foreign.
    // Sorting by name puts events before state, as in the expected list.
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

// The handle is owned before the code is looked at, because a failed open usually still yields a
// handle that has to be closed and that holds the error message. NOMUTEX leaves out SQLite's own
// locking, so two threads must not use one connection at the same time.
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

Connection openFile(const fs::path& file) {
    Connection connection = connect(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* db = connection.get();
    // SQLite may open a write-protected file read-only and still report success, so the mode has
    // to be asked for.
    if (sqlite3_db_readonly(db, "main") == 1) {
        throw OpenError{"the file is read-only"};
    }
    // A file found not to be ours is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    checkIntact(db);
    const bool isNew = checkSchema(db);
    // A new queue lost to a power cut held nothing, so making it waits for no disk: on a busy
    // disk the syncs were most of a first start's launch.
    exec(db, isNew ? "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL"
                   : "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL");
    // The synchronous level belongs to the connection and is not stored in the file, so it is
    // raised again here, before the first event can be appended.
    if (isNew) {
        exec(db, kEventsSql);
        exec(db, kStateSql);
        exec(db, "PRAGMA synchronous=NORMAL");
    }
    // From here on closing may fold the WAL back into the database file; a throw before this point
    // leaves the file without that checkpoint.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return connection;
}

constexpr const char* kNotKept = "; analytics events will not be kept this run";

std::optional<Connection> openOrReplace(const fs::path& file, Log& log) {
    return sqlite::openOrReplace<Connection>(file, {"analytics", "queue", kNotKept}, log, openFile);
}

QueuedEvent readEvent(sqlite3_stmt* row) {
    QueuedEvent e;
    e.id = sqlite3_column_int64(row, 0);
    e.time = sqlite3_column_double(row, 1);
    e.session = sqlite3_column_int64(row, 2);
    e.userId = columnText(row, 3);
    e.name = columnText(row, 4);
    // With exceptions off, bad JSON gives a discarded value, so a row with damaged parameters is
    // still listed, with an empty object in their place.
    e.parameters = nlohmann::ordered_json::parse(columnText(row, 5), nullptr, false);
    if (e.parameters.is_discarded()) {
        e.parameters = nlohmann::ordered_json::object();
    }
    return e;
}

} // namespace

// [SECTION] AnalyticsQueue

struct AnalyticsQueue::Database {
    // Used to name the database in log messages; ":memory:" for a queue without a file.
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
        // The key is the table's primary key, so saving an existing key replaces its row.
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
    // The constructor is private, out of reach of std::make_unique, hence the plain new.
    return std::unique_ptr<AnalyticsQueue>(
        new AnalyticsQueue(log, std::make_unique<Database>(file, std::move(*connection)), true));
}

// Creates the same two tables as a file has, so the other methods work alike on both; only
// persistent() tells them apart.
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
    // A reset keeps the old bindings, so the null must be bound explicitly: otherwise an event
    // without a user would be stored under the user of the event before it.
    if (userId.empty()) {
        sqlite3_bind_null(insert, 3);
    } else {
        bindText(insert, 3, userId);
    }
    bindText(insert, 4, name);
    bindText(insert, 5, params);
    // An insert returns no rows, so success is SQLITE_DONE at the first step, which also commits
    // it when no transaction is open.
    const bool written = sqlite3_step(insert) == SQLITE_DONE;
    if (!written) {
        log_.error("analytics: cannot queue \"" + std::string(name) + "\" in " +
                   quoted(database_->file) + " (" + sqlite3_errmsg(database_->connection.get()) +
                   "); the event is lost");
    }
    // Needed after a failure too, as SQLite refuses to bind to a statement that has been stepped
    // and not reset.
    sqlite3_reset(insert);
    return written;
}

std::vector<QueuedEvent> AnalyticsQueue::events() const {
    std::vector<QueuedEvent> out;
    // A failure part way is logged, and the rows read before it are still returned.
    try {
        forEachRow(database_->connection.get(), database_->selectEvents.get(),
                   [&](sqlite3_stmt* row) { out.push_back(readEvent(row)); });
    } catch (const OpenError& e) {
        log_.error("analytics: cannot read " + quoted(database_->file) + " (" + e.reason + ")");
    }
    return out;
}

// Leaves the state table alone. The id column has no AUTOINCREMENT, so the next event after a
// clear gets id 1 again.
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
    // A failed step looks the same to the caller as a key that was never saved: both give an empty
    // optional.
    if (sqlite3_step(select) == SQLITE_ROW) {
        value = columnText(select, 0);
    }
    // The text was copied out above, because a reset invalidates the column's memory. Without the
    // reset the select would stay open and hold its read transaction.
    sqlite3_reset(select);
    return value;
}

void AnalyticsQueue::setState(std::string_view key, std::string_view value) {
    sqlite3_stmt* write = database_->writeState.get();
    bindText(write, 1, key);
    bindText(write, 2, value);
    // A failure is only logged, and the value saved earlier under the key stays in place.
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
    // The error_code overload does not throw; a path that cannot be examined counts as having no
    // queue.
    if (!fs::exists(file, ec)) {
        return std::vector<QueuedEvent>();
    }
    try {
        // Opened read-only and without SQLITE_OPEN_CREATE, so listing never creates a queue or
        // moves a file aside.
        const Connection connection = connect(file, SQLITE_OPEN_READONLY);
        sqlite3* db = connection.get();
        if (checkSchema(db)) {
            return std::vector<QueuedEvent>();
        }
        // Unlike events(), an error part way drops the rows already read and returns null with the
        // reason.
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
