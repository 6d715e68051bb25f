// A prepared statement with bound parameters, finalized when it goes out of scope.
//
// Every statement the app runs goes through this class. A statement that fails to prepare is kept
// as an empty one on which binding and stepping do nothing, so callers that do not examine results
// need no error paths:
//
//     Statement insert(db, "INSERT INTO tabella (etichetta, ora, minuti) VALUES (?1, ?2, ?3)");
//     insert.bind_all(label, hour, minute);
//     insert.run();
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace data {

class Statement {
  public:
    // `db` may be null: the statement is then empty.
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when the statement could not be prepared (or the SQL held no statement).
    bool prepared() const { return stmt_ != nullptr; }
    // The result code of preparing, or of the latest step.
    int result() const { return result_; }

    // Parameters are numbered from 1. Text is copied by SQLite, so temporaries are fine.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind_null(int index);

    // Binds the arguments to parameters 1, 2, 3, ... in order.
    template <typename... Args>
    Statement& bind_all(const Args&... args) {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Advances to the next row: true while a row is available.
    bool step();
    // Steps until the statement is done, for statements whose rows are not read. Returns the final
    // result code (SQLITE_DONE on success).
    int run();
    // Makes the statement ready to step again from the start; bound values are kept.
    void reset();

    // Columns of the current row, numbered from 0. NULL reads as "" and as 0.
    std::string text(int column) const;
    std::int64_t integer(int column) const;
    bool is_null(int column) const;
    // The column holds an integer as stored (not text, a fraction or NULL that would read as one).
    bool is_integer(int column) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int result_ = SQLITE_MISUSE;
};

// Runs every statement of an SQL script (such as schema.sql) in turn, stopping at the first one
// that fails. Returns SQLITE_OK, or the failing result code.
int run_script(sqlite3* db, std::string_view sql);

}  // namespace data
