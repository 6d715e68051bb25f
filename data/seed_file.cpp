#include "data/seed_file.h"

#include "data/connection.h"
#include "data/health.h"
#include "data/statement.h"
#include "platform/core/temp_file.h"

namespace data {

using platform::TempFile;

namespace {

std::optional<std::string> build(const std::filesystem::path& file, std::string_view schema,
                                 std::string_view seed) {
    const Connection db = open_connection(file, SQLITE_OPEN_READWRITE);
    if (!db) return "cannot open " + file.string();
    auto failed = [&db](const char* what) {
        return std::string(what) + ": " + sqlite3_errmsg(db.get());
    };
    if (run_script(db.get(), "BEGIN") != SQLITE_OK) return failed("begin");
    if (run_script(db.get(), schema) != SQLITE_OK) return failed("schema");
    if (run_script(db.get(), seed) != SQLITE_OK) return failed("seed");
    if (run_script(db.get(), "COMMIT") != SQLITE_OK) return failed("commit");
    if (check_health(db.get()) != Health::sound) {
        return std::string("the schema lacks a table or column the app uses");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> write_seed_database(const std::filesystem::path& target,
                                               std::string_view schema, std::string_view seed) {
    const std::filesystem::path dir =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::optional<TempFile> file = TempFile::create(dir, target.filename().string() + ".tmp-");
    if (!file) return "cannot create a file in " + dir.string();
    if (auto error = build(file->path(), schema, seed)) return error;
    if (!file->commit_as(target)) return "cannot rename the new file onto " + target.string();
    return std::nullopt;
}

}  // namespace data
