#pragma once

#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelx::test {

/// A second, plain connection to a database file, for looking behind the store's back and for
/// editing rows by hand.
class RawDatabase {
public:
    explicit RawDatabase(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDatabase() { sqlite3_close_v2(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "sqlite";
            sqlite3_free(error);
            throw std::runtime_error(message + " in " + sql);
        }
    }

    /// The first column of every row, as text ("NULL" for a NULL value).
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            values.push_back(text ? std::string(text, sqlite3_column_bytes(statement, 0)) : "NULL");
        }
        sqlite3_finalize(statement);
        return values;
    }

    std::string value(const std::string& sql) {
        const std::vector<std::string> values = column(sql);
        return values.empty() ? "" : values.front();
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace pelx::test
