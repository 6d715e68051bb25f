// An owned SQLite connection handle, closed when it goes out of scope.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>

namespace data {

struct CloseConnection {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};

using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// Opens the database file at `path` with the given SQLITE_OPEN_* flags; empty when SQLite cannot
// give a handle at all. A handle is returned even for a file that turns out not to be a database:
// SQLite reads the file only when the first statement runs.
Connection open_connection(const std::filesystem::path& path, int flags);

// A private in-memory database.
Connection open_memory_connection();

}  // namespace data
