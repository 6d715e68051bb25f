/*
 * Gives the tests their own way to prepare and inspect files and SQLite databases. Each database
 * helper opens its own connection and closes it before returning, so what it sees is what other
 * connections have committed to the file. SQLite and file errors are mostly recorded as non-fatal
 * test failures, after which the helper carries on and returns what it has. Only a temporary
 * folder that cannot be made throws.
 */
#include "test_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace data_test {

namespace {

struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

std::unique_ptr<sqlite3, Close> open_file(const fs::path& db_file) {
    sqlite3* raw = nullptr;
    // The create flag means that a mistyped path yields a new empty database; the failure then
    // appears later, as a missing table.
    const int rc =
        sqlite3_open_v2(db_file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a handle even when opening fails, and it must still be closed, so
    // ownership is taken before the result is checked.
    std::unique_ptr<sqlite3, Close> db(raw);
    EXPECT_EQ(rc, SQLITE_OK) << db_file;
    return db;
}

}  // namespace

TempDir::TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
    // finished name is read from that same string.
    std::string pattern = (fs::temp_directory_path() / "respirello-data-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category());
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << file;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out) << "cannot write " << file;
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // For a missing folder the constructor sets ec and the loop is never entered, which gives the
    // empty list.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

bool present(const fs::path& path) {
    std::error_code ec;
    // symlink_status looks at the link itself instead of its target, so a dangling link counts as
    // present.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

void exec_sql(const fs::path& db_file, const std::string& sql) {
    const auto db = open_file(db_file);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error != nullptr ? error : "") << " in: " << sql;
    // SQLite allocates the message, so it must free it; null, the value after a success, is
    // accepted.
    sqlite3_free(error);
}

std::vector<std::string> query(const fs::path& db_file, const std::string& sql,
                               const std::vector<std::string>& params) {
    const auto db = open_file(db_file);
    sqlite3_stmt* stmt = nullptr;
    // If preparing fails, stmt stays null: stepping it returns an error code instead of a row, so
    // the result is empty and the test is already marked as failed.
    EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db.get()) << " in: " << sql;
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, hence i + 1: params[0] goes to ?1.
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
            if (column > 0) row += '|';
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            // SQL NULL arrives as a null pointer and is spelled out, so a row of 1 and NULL reads
            // "1|NULL" and an empty text stays distinct from it.
            row += text != nullptr ? text : "NULL";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::vector<std::string> declared_schema(const fs::path& db_file) {
    // Sorting by type and name makes two databases compare equal even if their tables were created
    // in a different order.
    return query(db_file, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
}

}  // namespace data_test
