#include "data/transaction.h"

#include "data/statement.h"

namespace data {

Transaction::~Transaction() {
    roll_back();
}

int Transaction::begin() {
    if (open_) return SQLITE_MISUSE;
    const int rc = run_script(db_, "BEGIN IMMEDIATE");
    open_ = rc == SQLITE_OK;
    return rc;
}

int Transaction::commit() {
    if (!open_) return SQLITE_MISUSE;
    const int rc = run_script(db_, "COMMIT");
    if (rc == SQLITE_OK) {
        open_ = false;
        return rc;
    }
    // A commit refused (a lock, a full disk) leaves the transaction open, or SQLite already
    // rolled it back: either way nothing of it stays.
    roll_back();
    return rc;
}

void Transaction::roll_back() {
    if (!open_) return;
    open_ = false;
    if (!sqlite3_get_autocommit(db_)) run_script(db_, "ROLLBACK");
}

}  // namespace data
