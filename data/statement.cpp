/*
 * Wraps SQLite's prepare, bind, step and finalize calls around one owned sqlite3_stmt. The
 * constructor prepares it, and binding and stepping leave their outcome in result_. run_script
 * works on raw statements instead of the class, because it needs the tail pointer that tells where
 * the next statement starts.
 */
#include "data/statement.h"

#include <climits>
#include <utility>

namespace data {

namespace {

// SQLite takes lengths as int; longer text is refused rather than cut short.
bool fits_int(std::string_view text) {
    return text.size() <= static_cast<std::size_t>(INT_MAX);
}

}  // namespace

// A null `db` or oversized SQL leaves result_ at its initial SQLITE_MISUSE. SQL holding only
// blanks or comments gives SQLITE_OK with a null stmt_, so prepared() is the test to use.
Statement::Statement(sqlite3* db, std::string_view sql) {
    if (db == nullptr || !fits_int(sql)) return;
    result_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (result_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// The source becomes an empty statement, so the handle is finalized only once.
Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      result_(std::exchange(other.result_, SQLITE_MISUSE)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        result_ = std::exchange(other.result_, SQLITE_MISUSE);
    }
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    if (stmt_ == nullptr) return *this;
    if (!fits_int(text)) {
        result_ = SQLITE_TOOBIG;
        // Replaces any value kept from an earlier run, since a reset does not clear bindings.
        sqlite3_bind_null(stmt_, index);
        return *this;
    }
    // An empty view may have a null data pointer, which SQLite would bind as NULL.
    const char* chars = text.empty() ? "" : text.data();
    result_ =
        sqlite3_bind_text(stmt_, index, chars, static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (stmt_ != nullptr) result_ = sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind_null(int index) {
    if (stmt_ != nullptr) result_ = sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::step() {
    if (stmt_ == nullptr) return false;
    result_ = sqlite3_step(stmt_);
    return result_ == SQLITE_ROW;
}

int Statement::run() {
    if (stmt_ == nullptr) return result_;
    while (step()) {
    }
    return result_;
}

void Statement::reset() {
    // The code returned here is dropped, so result_ stays as it was.
    if (stmt_ != nullptr) sqlite3_reset(stmt_);
}

std::string Statement::text(int column) const {
    if (stmt_ == nullptr) return {};
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (chars == nullptr) return {};
    // The length is asked after sqlite3_column_text, which may convert the value, so it counts the
    // UTF-8 bytes. Passing it keeps embedded zero bytes.
    return std::string(chars, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t Statement::integer(int column) const {
    return stmt_ == nullptr ? 0 : sqlite3_column_int64(stmt_, column);
}

bool Statement::is_integer(int column) const {
    // Ask before calling text() on the same column: after a conversion SQLite leaves the reported
    // type undefined.
    return stmt_ != nullptr && sqlite3_column_type(stmt_, column) == SQLITE_INTEGER;
}

bool Statement::is_null(int column) const {
    return stmt_ == nullptr || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int run_script(sqlite3* db, std::string_view sql) {
    if (db == nullptr) return SQLITE_MISUSE;
    while (!sql.empty()) {
        if (!fits_int(sql)) return SQLITE_TOOBIG;
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(raw);
            return rc;
        }
        if (raw == nullptr) return SQLITE_OK;  // only blanks and comments were left
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        }
        sqlite3_finalize(raw);
        if (rc != SQLITE_DONE) return rc;
        // Drops what has just run: for "A; B" the tail is at offset 2, leaving " B" for the next
        // round.
        sql.remove_prefix(static_cast<std::size_t>(tail - sql.data()));
    }
    return SQLITE_OK;
}

}  // namespace data
