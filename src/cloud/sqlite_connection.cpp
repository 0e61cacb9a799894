/*
 * Runs SQL on a SQLite file and gives back rows of text, so callers see the same shape as from
 * PostgreSQL. OpenSqlite opens and wraps the handle, then sets the lock wait, WAL mode, syncing
 * and foreign keys before handing it out. Query prepares, binds and steps one statement, while
 * Script gives the whole text to sqlite3_exec. Error texts are read from the handle, which keeps
 * only the latest one, so they must be fetched before the next call on it.
 */
#include "cloud/sql_connection.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace hd::cloud {
namespace {

class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override { sqlite3_close_v2(db_); }

    SqlDialect Dialect() const override { return SqlDialect::SQLite; }

    Result<std::vector<SqlRow>> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* stmt = nullptr;
        // The length is passed along, so `sql` needs no terminator. Only the first statement in
        // the text is compiled.
        if (sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) return Fail("prepare");
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string name = fmt::format("${}", i + 1);
            // SQLite treats "$1" as a name and numbers parameters by first appearance: where $2
            // comes before $1, $2 has index 1. Binding by plain position would swap the two.
            const int at = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (at == 0) continue;  // a parameter the statement does not use
            int rc = SQLITE_OK;
            // SQLITE_STATIC makes no copy of a text, so `params` must outlive the statement; it
            // does, as `owned` finalizes it before Query returns.
            if (const auto* number = std::get_if<int64_t>(&params[i])) rc = sqlite3_bind_int64(stmt, at, *number);
            else if (const auto* text = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text64(stmt, at, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
            else rc = sqlite3_bind_null(stmt, at);
            if (rc != SQLITE_OK) return Fail("bind");
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) return rows;
            if (rc != SQLITE_ROW) return Fail("step");
            SqlRow row;
            for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
                // The type is asked before sqlite3_column_text, which may convert the value. A
                // number 42 comes out as "42", copied because SQLite's pointer does not last past
                // the next step.
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) row.emplace_back();
                else row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                  size_t(sqlite3_column_bytes(stmt, c))));
            }
            rows.push_back(std::move(row));
        }
    }

    Result<void> Script(std::string_view sql) override {
        const std::string text(sql);
        // Stops at the first statement that fails. Those before it stay in effect unless the text
        // opens a transaction itself.
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return Error{Message("run")};
        return Ok();
    }

private:
    std::string Message(std::string_view what) const { return fmt::format("SQLite {}: {}", what, sqlite3_errmsg(db_)); }
    Error Fail(std::string_view what) const { return Error{Message(what)}; }

    sqlite3* db_;
};

}  // namespace

Result<std::unique_ptr<SqlConnection>> OpenSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so only one thread at a time may
    // use it.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before the check, because SQLite usually gives a handle even when opening fails, and
    // it has to be closed.
    auto connection = std::make_unique<SqliteConnection>(db);
    if (rc != SQLITE_OK) return Error{fmt::format("{}: cannot open: {}", path, db ? sqlite3_errmsg(db) : "out of memory")};
    // Waits up to 5 seconds for another connection's lock instead of failing at once. Set first,
    // as switching to WAL can need a lock too.
    sqlite3_busy_timeout(db, 5000);
    auto mode = connection->Query("PRAGMA journal_mode=WAL", {});
    if (!mode) return Error{fmt::format("{}: {}", path, mode.error())};
    // SQLite can answer with the mode still in force instead of an error, for instance "memory"
    // for an in-memory database, so the text itself is compared.
    if (mode->empty() || mode->front().empty() || mode->front().front() != "wal")
        return Error{fmt::format("{}: the file does not take WAL mode", path)};
    // Both settings belong to the connection, not the file, so they are made on each open.
    if (auto set = connection->Script("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"); !set)
        return Error{fmt::format("{}: {}", path, set.error())};
    return std::unique_ptr<SqlConnection>(std::move(connection));
}

}  // namespace hd::cloud
