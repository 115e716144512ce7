#pragma once

#include <cstdint>
#include <string>

struct sqlite3_stmt;

/// Reading the columns of a result row the way the history store does: never failing, a NULL
/// text or blob as empty, a NULL number as 0. Called on the thread that steps the statement.
namespace pelx::StatementColumns {

[[nodiscard]] double real(sqlite3_stmt* statement, int column);
[[nodiscard]] int64_t integer(sqlite3_stmt* statement, int column);
/// The column's bytes as stored; empty for NULL (never built from a null pointer).
[[nodiscard]] std::string text(sqlite3_stmt* statement, int column);
[[nodiscard]] std::string blob(sqlite3_stmt* statement, int column);

} // namespace pelx::StatementColumns
