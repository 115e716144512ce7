/*
 * Copies single columns of the current SQLite row into plain values; text and blobs become owned
 * strings because SQLite's pointers die with the next step.
 */
#include "Persistence/StatementColumns.h"

#include <sqlite3.h>

namespace pelx::StatementColumns {

double real(sqlite3_stmt* statement, int column) { return sqlite3_column_double(statement, column); }

int64_t integer(sqlite3_stmt* statement, int column) { return sqlite3_column_int64(statement, column); }

std::string text(sqlite3_stmt* statement, int column) {
    // The pointer comes first: asking for the byte count first would convert it again.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The byte count sets the length, so zero bytes inside the text survive.
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                 : std::string();
}

std::string blob(sqlite3_stmt* statement, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    // SQLite also returns null for a zero-length blob, so it reads like NULL.
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                 : std::string();
}

} // namespace pelx::StatementColumns
