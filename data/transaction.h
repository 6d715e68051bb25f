// One write transaction on a connection: what is written between begin() and commit() is stored
// whole or not at all. A transaction that was begun and not committed is rolled back when it goes
// out of scope, whatever failed in between.
#pragma once

#include <sqlite3.h>

namespace data {

class Transaction {
  public:
    explicit Transaction(sqlite3* db) : db_(db) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Takes the write lock at once (waiting as any statement does for another program's), so the
    // statements after it cannot fail on a lock another program took in between. SQLITE_OK when
    // the transaction is open, else the result code.
    int begin();
    // SQLITE_OK when everything written since begin() is stored; else the result code, and the
    // transaction is rolled back.
    int commit();

  private:
    void roll_back();

    sqlite3* db_;
    bool open_ = false;
};

}  // namespace data
