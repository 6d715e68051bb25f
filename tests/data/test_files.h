// Helpers for the database tests: a temporary folder, file bytes, and plain SQLite access to a
// database file that does not go through the code under test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace data_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, std::string_view bytes);

// Names in a folder, sorted; empty when the folder does not exist.
std::vector<std::string> entries(const std::filesystem::path& dir);

// True when something, even a dangling link, has this name (never throws).
bool present(const std::filesystem::path& path);

// Runs an SQL script on the database file (created if missing); fails the test on an error.
void exec_sql(const std::filesystem::path& db_file, const std::string& sql);

// Rows of a query, each as its columns joined by '|', NULL shown as "NULL"; `params` are bound as
// text to ?1, ?2, ...
std::vector<std::string> query(const std::filesystem::path& db_file, const std::string& sql,
                               const std::vector<std::string>& params = {});

// The tables and indexes a database declares, as "type|name|sql" rows.
std::vector<std::string> declared_schema(const std::filesystem::path& db_file);

}  // namespace data_test
