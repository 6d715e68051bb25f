// A documents folder (not created yet) and a resource folder holding a copy of the seed database
// that the build made, for tests that open the database.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <ostream>

#include "data/database.h"
#include "test_files.h"

namespace data {

inline void PrintTo(const OpenFault& fault, std::ostream* out) {
    *out << "{\"" << fault.title << "\", \"" << fault.message << "\"}";
}

}  // namespace data

namespace data_test {

inline constexpr const char* kStamp = "20261223-053342";

// Another program's transaction on the stored file, held while it lives.
class OtherProgram {
  public:
    OtherProgram(const std::filesystem::path& file, const char* begin) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_exec(db_, begin, nullptr, nullptr, nullptr);
    }
    ~OtherProgram() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

  private:
    sqlite3* db_ = nullptr;
};

class DatabaseDirs : public ::testing::Test {
  protected:
    DatabaseDirs() {
        std::filesystem::create_directories(resources);
        std::filesystem::copy_file(RESPIRELLO_SEED_DATABASE, seed_file());
    }

    std::filesystem::path stored_file() const { return documents / "memo2.sqlite"; }
    std::filesystem::path seed_file() const { return resources / "memo2.sqlite"; }

    data::Database::Opened open(const data::SeedHooks& hooks = {}) const {
        return data::Database::open(documents, resources, kStamp, hooks);
    }

    TempDir tmp;
    std::filesystem::path documents = tmp.path() / "documenti";
    std::filesystem::path resources = tmp.path() / "risorse";
};

}  // namespace data_test
