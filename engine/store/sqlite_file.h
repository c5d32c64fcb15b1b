#pragma once
// What the runtime's SQLite files (the settings store, the analytics queue) share: owned handles,
// errors that say whether a file is ours, and opening a file that replaces an unreadable one by a
// fresh file after moving it aside.

#include "engine/core/log.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace engine::sqlite {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Why a file could not be used. A file that is not ours (garbage, damage, another program's
// database) is moved aside; any other failure (permissions, a full disk) leaves it where it is,
// since it may well be readable on the next run.
struct OpenError {
    std::string reason;
    bool notOurs = false;
};

[[noreturn]] void fail(sqlite3* db, int code);
void exec(sqlite3* db, const char* sql);
Statement prepare(sqlite3* db, std::string_view sql, unsigned flags = 0);
std::string columnText(sqlite3_stmt* row, int column);

// Steps a statement to its end, handing each row to `onRow`, and resets it.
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

// Throws OpenError (not ours) unless SQLite's quick check passes.
void checkIntact(sqlite3* db);

// Moves the file and its side files to the first free `<file>.corrupt-N`, so no earlier copy is
// ever overwritten. The side files go too: a stale log next to a new file would be replayed
// into it.
std::filesystem::path moveAside(const std::filesystem::path& file, std::error_code& error);

std::string quoted(const std::filesystem::path& file);

// Names the file's owner in the lines logged while opening: "settings", "store",
// "; settings will not be saved this run".
struct FileRole {
    const char* owner;
    const char* emptyName;
    const char* notKept;
};

// Opens `file` with `openFile` (which throws OpenError), creating its folder. A file that is not
// ours is moved aside and replaced by a fresh one; every outcome but a clean open logs one line.
// Nothing, when the owner has to live in memory this run.
template <class Opened, class OpenFile>
std::optional<Opened> openOrReplace(const std::filesystem::path& file, const FileRole& role,
                                    Log& log, OpenFile&& openFile) {
    const std::string owner = std::string(role.owner) + ": ";
    std::error_code error;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
    }
    if (error) {
        log.error(owner + "cannot use " + quoted(file) +
                  " (cannot create its folder: " + error.message() + ")" + role.notKept);
        return std::nullopt;
    }
    try {
        return openFile(file);
    } catch (const OpenError& problem) {
        if (!problem.notOurs) {
            log.error(owner + "cannot use " + quoted(file) + " (" + problem.reason + ")" +
                      role.notKept);
            return std::nullopt;
        }
        const std::string unreadable =
            owner + quoted(file) + " is unreadable (" + problem.reason + ")";
        const std::filesystem::path aside = moveAside(file, error);
        if (error) {
            log.error(unreadable + " and cannot be moved aside (" + error.message() + ")" +
                      role.notKept);
            return std::nullopt;
        }
        try {
            Opened fresh = openFile(file);
            log.error(unreadable + "; moved it to " + quoted(aside) + " and started an empty " +
                      role.emptyName);
            return fresh;
        } catch (const OpenError& second) {
            log.error(unreadable + "; moved it to " + quoted(aside) + ", but a new " +
                      role.emptyName + " cannot be opened (" + second.reason + ")" + role.notKept);
            return std::nullopt;
        }
    }
}

} // namespace engine::sqlite
