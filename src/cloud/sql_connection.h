#pragma once
// A database connection as the services store uses it: statements with numbered parameters
// ($1, $2 ...) and rows of text. SQLite and PostgreSQL each provide one.
#include "platform/core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hd::cloud {

using SqlValue = std::variant<std::nullptr_t, int64_t, std::string>;
/// A result cell as text; nothing for SQL NULL.
using SqlCell = std::optional<std::string>;
using SqlRow = std::vector<SqlCell>;

enum class SqlDialect { SQLite, PostgreSQL };

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual SqlDialect Dialect() const = 0;
    /// Runs one statement; the rows it returned (none for most writes).
    virtual Result<std::vector<SqlRow>> Query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    /// Runs several statements without parameters (schema changes).
    virtual Result<void> Script(std::string_view sql) = 0;
};

/// Opens (creating if needed) a SQLite file in WAL mode with `synchronous=FULL`, so a
/// committed transaction survives a power cut.
Result<std::unique_ptr<SqlConnection>> OpenSqlite(const std::string& path);

/// Connects to PostgreSQL. `url` is a postgresql:// address without a password: libpq takes
/// it from PGPASSWORD or the password file (PGPASSFILE, ~/.pgpass).
Result<std::unique_ptr<SqlConnection>> OpenPostgres(const std::string& url);

/// The first cell of the first row as a number, or `fallback`.
int64_t FirstNumber(const std::vector<SqlRow>& rows, int64_t fallback = 0);

}  // namespace hd::cloud
