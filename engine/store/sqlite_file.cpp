/*
 * Turns SQLite result codes into OpenError exceptions and renames a rejected database out of the
 * way. exec, prepare and checkIntact throw an error whose notOurs flag decides, in openOrReplace,
 * whether moveAside runs and the file is opened a second time.
 */
#include "engine/store/sqlite_file.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <system_error>

namespace engine::sqlite {

namespace fs = std::filesystem;

void fail(sqlite3* db, int code) {
    // Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    const std::string_view message = sqlite3_errmsg(db);
    // A header naming a schema format SQLite does not know comes as a plain error, yet no file
    // this game writes has one: it is damage, and left in place it would refuse every write.
    const bool unknownFormat = primary == SQLITE_ERROR && message == "unsupported file format";
    // The message is copied because SQLite owns its buffer, which goes when the connection closes
    // during unwinding.
    throw OpenError{std::string(message),
                    primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || unknownFormat};
}

void exec(sqlite3* db, const char* sql) {
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        fail(db, code);
    }
}

Statement prepare(sqlite3* db, std::string_view sql, unsigned flags) {
    sqlite3_stmt* statement = nullptr;
    // The explicit length lets `sql` be a view without a terminating null. With no tail pointer,
    // text after the first statement is ignored.
    const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags,
                                        &statement, nullptr);
    if (code != SQLITE_OK) {
        fail(db, code);
    }
    return Statement(statement);
}

std::string columnText(sqlite3_stmt* row, int column) {
    // The text is fetched before its byte count, since this call may convert the value and so
    // change its length.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text == nullptr
               ? std::string()
               : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
}

void checkIntact(sqlite3* db) {
    std::string verdict;
    const Statement query = prepare(db, "PRAGMA quick_check");
    forEachRow(db, query.get(), [&](sqlite3_stmt* row) {
        // Damage can yield many rows; the first becomes the reason. No row at all leaves the
        // verdict empty, which also fails.
        if (verdict.empty()) {
            verdict = columnText(row, 0);
        }
    });
    if (verdict != "ok") {
        throw OpenError{verdict, true};
    }
}

namespace {

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

// The file itself and the side files SQLite keeps next to it.
constexpr std::array<std::string_view, 3> kFileParts = {"", "-wal", "-shm"};

bool anyPartExists(const fs::path& file) {
    return std::ranges::any_of(kFileParts, [&](std::string_view part) {
        std::error_code ignored;
        return fs::exists(withSuffix(file, part), ignored);
    });
}

} // namespace

fs::path moveAside(const fs::path& file, std::error_code& error) {
    const auto asideName = [&](int n) { return withSuffix(file, ".corrupt-" + std::to_string(n)); };
    int n = 1;
    // A lone side file makes a number taken: if just `x.corrupt-1-wal` exists, the copy becomes
    // `x.corrupt-2`.
    while (anyPartExists(asideName(n))) {
        ++n;
    }
    fs::path aside = asideName(n);
    for (const std::string_view part : kFileParts) {
        const fs::path from = withSuffix(file, part);
        std::error_code ignored;
        if (fs::exists(from, ignored)) {
            // The part's suffix follows the number, as in `x.corrupt-1-wal`, so SQLite still finds
            // the log beside the moved database. A failure ends the loop with `error` set, and
            // parts already renamed stay renamed.
            fs::rename(from, withSuffix(aside, part), error);
            if (error) {
                break;
            }
        }
    }
    return aside;
}

std::string quoted(const fs::path& file) {
    return "\"" + file.string() + "\"";
}

} // namespace engine::sqlite
