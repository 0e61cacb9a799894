/*
 * Reads one number out of a query's rows, giving the fallback for no rows, NULL or text that is
 * not wholly a number.
 */
#include "cloud/sql_connection.h"

#include <exception>

namespace hd::cloud {

int64_t FirstNumber(const std::vector<SqlRow>& rows, int64_t fallback) {
    if (rows.empty() || rows.front().empty() || !rows.front().front()) return fallback;
    try {
        size_t used = 0;
        const int64_t value = std::stoll(*rows.front().front(), &used);
        // For "12abc", stoll stops after 2 of 5 characters, so the fallback is returned. Empty or
        // overflowing text throws instead.
        return used == rows.front().front()->size() ? value : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

}  // namespace hd::cloud
