/*
 * Decides in two stages whether an open database can be used. quick_check asks SQLite about the
 * file's structure, and only when that is sound does required_columns look for the entries of
 * kRequired. A query that ends in an error rather than an answer is sorted by health_from_error,
 * so a locked file is not taken for a damaged one.
 */
#include "data/health.h"

#include <string_view>

#include "data/statement.h"

namespace data {

namespace {

struct RequiredColumn {
    std::string_view table;
    std::string_view column;
};

// The columns the app reads or writes. Other tables and columns may exist and are left alone.
constexpr RequiredColumn kRequired[] = {
    {"archivio2", "Id"}, {"archivio2", "zona"}, {"archivio", "data"}, {"archivio", "zona"},
    {"test", "id"},      {"test", "settimane"}, {"tabella", "id"},    {"tabella", "etichetta"},
    {"tabella", "ora"},  {"tabella", "minuti"},
};

Health quick_check(sqlite3* db) {
    Statement check(db, "PRAGMA quick_check");
    if (!check.prepared()) return health_from_error(check.result());
    // A sound file answers with the single row "ok"; a damaged one with one row per problem.
    if (!check.step())
        return check.result() == SQLITE_DONE ? Health::Damaged : health_from_error(check.result());
    if (check.text(0) != "ok") return Health::Damaged;
    // After "ok" the rows must end: a second row would report a problem.
    if (check.step()) return Health::Damaged;
    return check.result() == SQLITE_DONE ? Health::Sound : health_from_error(check.result());
}

Health required_columns(sqlite3* db) {
    Statement has_column(db,
                         "SELECT 1 FROM sqlite_master AS s, pragma_table_info(s.name) AS c "
                         "WHERE s.type = 'table' AND s.name = ?1 COLLATE NOCASE "
                         "AND c.name = ?2 COLLATE NOCASE");
    if (!has_column.prepared()) return health_from_error(has_column.result());
    for (const RequiredColumn& required : kRequired) {
        // SQLite refuses to bind on a statement that was stepped and not reset, so this comes
        // first.
        has_column.reset();
        has_column.bind_all(required.table, required.column);
        if (has_column.step()) continue;
        return has_column.result() == SQLITE_DONE ? Health::Damaged
                                                  : health_from_error(has_column.result());
    }
    return Health::Sound;
}

}  // namespace

Health health_from_error(int rc) {
    // The low byte is the primary code, so extended codes reach the same cases:
    // SQLITE_BUSY_SNAPSHOT, 517, gives 5, SQLITE_BUSY.
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Health::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Health::Busy;
        default:
            return Health::Unavailable;
    }
}

Health check_health(sqlite3* db) {
    if (db == nullptr) return Health::Unavailable;
    const Health checked = quick_check(db);
    return checked == Health::Sound ? required_columns(db) : checked;
}

}  // namespace data
