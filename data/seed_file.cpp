/*
 * Builds a new database in a temporary file and renames it onto the target last. build runs both
 * scripts and the health check on a connection of its own, which goes out of scope before the
 * rename.
 */
#include "data/seed_file.h"

#include "data/connection.h"
#include "data/health.h"
#include "data/statement.h"
#include "platform/core/temp_file.h"

namespace data {

using platform::Error;
using platform::Status;
using platform::TempFile;

namespace {

Status build(const std::filesystem::path& file, std::string_view schema, std::string_view seed) {
    const Connection db = open_connection(file, SQLITE_OPEN_READWRITE);
    if (!db) return Error("cannot open " + file.string());
    auto failed = [&db](const char* what) {
        return Error(std::string(what) + ": " + sqlite3_errmsg(db.get()));
    };
    // Both scripts run inside this one transaction, so neither may contain a BEGIN or COMMIT of
    // its own.
    if (run_script(db.get(), "BEGIN") != SQLITE_OK) return failed("begin");
    if (run_script(db.get(), schema) != SQLITE_OK) return failed("schema");
    if (run_script(db.get(), seed) != SQLITE_OK) return failed("seed");
    if (run_script(db.get(), "COMMIT") != SQLITE_OK) return failed("commit");
    // Scripts can run without an error and still not create a column listed in health.cpp.
    if (check_health(db.get()) != Health::Sound)
        return Error("the schema lacks a table or column the app uses");
    return {};
}

}  // namespace

Status write_seed_database(const std::filesystem::path& target, std::string_view schema,
                           std::string_view seed) {
    // A bare file name has an empty parent path, which here means the current folder.
    const std::filesystem::path dir =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    auto file = TempFile::create(dir, target.filename().string() + ".tmp-");
    if (!file) return Error("cannot create a file in " + dir.string());
    if (auto built = build(file->path(), schema, seed); !built) return built;
    if (!file->commit_as(target))
        return Error("cannot rename the new file onto " + target.string());
    return {};
}

}  // namespace data
