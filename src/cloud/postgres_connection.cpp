/*
 * Runs SQL over a libpq connection and turns the results into the rows of text that SqlConnection
 * promises. OpenPostgres checks the address, connects, wraps the handle and sets the session
 * options before it hands the connection out. Query sends one statement with its values kept apart
 * from the SQL, while Script sends a text that may hold several statements. Both hold the PGresult
 * in a ResultPtr, so it is cleared on error returns as well.
 */
#include "cloud/sql_connection.h"

#include <fmt/format.h>
#include <libpq-fe.h>

namespace hd::cloud {
namespace {

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult*)>;

class PostgresConnection final : public SqlConnection {
public:
    // Takes over the handle. PQfinish accepts null, so even a connection that was never allocated
    // can be wrapped.
    explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
    ~PostgresConnection() override { PQfinish(conn_); }

    SqlDialect Dialect() const override { return SqlDialect::PostgreSQL; }

    Result<std::vector<SqlRow>> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        // Sized once and never resized, so the pointers that `values` takes into these strings
        // stay good until the statement has run.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            // Values travel as text: the number 42 is sent as "42". A null value skips the
            // assignment below, and libpq sends the remaining null pointer as SQL NULL.
            if (const auto* number = std::get_if<int64_t>(&params[i])) texts[i] = std::to_string(*number);
            else if (const auto* text = std::get_if<std::string>(&params[i])) texts[i] = *text;
            else continue;
            values[i] = texts[i].c_str();
        }
        const std::string text(sql);
        // Without parameter types the server infers them from the statement. The final 0 asks for
        // results as text, which the row loop relies on.
        ResultPtr result(PQexecParams(conn_, text.c_str(), int(params.size()), nullptr, values.data(), nullptr, nullptr, 0),
                         PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        // PGRES_COMMAND_OK means a statement that returns no rows, so the loop below yields an
        // empty list. A null result reports a fatal error status and is caught here as well.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            return Error{fmt::format("PostgreSQL: {}", PQresultErrorMessage(result.get()))};
        std::vector<SqlRow> rows;
        for (int r = 0, n = PQntuples(result.get()); r < n; ++r) {
            SqlRow row;
            for (int c = 0, m = PQnfields(result.get()); c < m; ++c) {
                // PQgetvalue gives empty text for NULL, so the null test has to come first to keep
                // the two apart.
                if (PQgetisnull(result.get(), r, c)) row.emplace_back();
                else row.emplace_back(std::string(PQgetvalue(result.get(), r, c), size_t(PQgetlength(result.get(), r, c))));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    Result<void> Script(std::string_view sql) override {
        const std::string text(sql);
        // PQexec runs the whole text as one transaction unless it holds its own BEGIN or COMMIT,
        // so a failing statement undoes the ones before it.
        ResultPtr result(PQexec(conn_, text.c_str()), PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            return Error{fmt::format("PostgreSQL: {}", PQresultErrorMessage(result.get()))};
        return Ok();
    }

private:
    PGconn* conn_;
};

}  // namespace

Result<std::unique_ptr<SqlConnection>> OpenPostgres(const std::string& url) {
    // A password written into the address would show in process lists and logs.
    PQconninfoOption* options = PQconninfoParse(url.c_str(), nullptr);
    if (!options) return Error{"the PostgreSQL address does not read"};
    bool hasPassword = false;
    // The array ends at a null keyword, and options that were not given have a null value. An
    // empty password counts as none.
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (std::string_view(option->keyword) == "password" && option->val && *option->val) hasPassword = true;
    PQconninfoFree(options);
    if (hasPassword)
        return Error{"the PostgreSQL address holds a password: give it in PGPASSWORD or a password file (PGPASSFILE) instead"};

    PGconn* conn = PQconnectdb(url.c_str());
    // Wrapped before the status check, because libpq returns a handle even for a failed connection
    // and that handle must be finished too.
    auto connection = std::make_unique<PostgresConnection>(conn);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return Error{fmt::format("cannot connect to PostgreSQL: {}", conn ? PQerrorMessage(conn) : "out of memory")};
    if (auto set = connection->Script("SET client_min_messages = warning; SET synchronous_commit = on;"); !set)
        return Error{set.error()};
    return std::unique_ptr<SqlConnection>(std::move(connection));
}

}  // namespace hd::cloud
