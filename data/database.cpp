#include "data/database.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

#include "data/embedded_sql.h"
#include "data/health.h"
#include "data/statement.h"
#include "data/transaction.h"

namespace fs = std::filesystem;

namespace data {

namespace {

constexpr const char* kFileName = "memo2.sqlite";

// The stand-in used when nothing can be stored: the shipped tables and rows, in memory.
Connection open_in_memory() {
    Connection db = open_memory_connection();
    run_script(db.get(), embedded_schema());
    run_script(db.get(), embedded_seed());
    return db;
}

// Opens the file at `path` if it is a sound database.
Connection open_sound(const fs::path& path, Health& health) {
    Connection db = open_connection(path, SQLITE_OPEN_READWRITE);
    health = db ? check_health(db.get()) : Health::Unavailable;
    if (health != Health::Sound) db.reset();
    return db;
}

// The privacy flags of a file another program holds, when they can be read at all: one try, with
// no waiting beyond the time-out the health check already spent.
std::optional<std::vector<std::string>> flags_of_busy_file(const fs::path& path) {
    Connection db = open_connection(path, SQLITE_OPEN_READONLY);
    if (!db) return std::nullopt;
    sqlite3_busy_timeout(db.get(), 0);
    Statement select(db.get(), "SELECT zona FROM archivio2 ORDER BY rowid");
    std::vector<std::string> flags;
    while (select.step()) flags.push_back(select.text(0));
    if (select.result() != SQLITE_DONE) return std::nullopt;
    return flags;
}

}  // namespace

Database::Database(Connection db, std::string path, bool stored)
    : db_(std::move(db)), path_(std::move(path)), stored_(stored) {}

Database::~Database() = default;

Database::Opened Database::open(const fs::path& documents_dir, const fs::path& resource_dir,
                                const std::string& timestamp) {
    return open(documents_dir, resource_dir, timestamp, SeedHooks{});
}

Database::Opened Database::open(const fs::path& documents_dir, const fs::path& resource_dir,
                                const std::string& timestamp, const SeedHooks& hooks) {
    const fs::path path = documents_dir / kFileName;
    const fs::path seed = resource_dir / kFileName;
    auto stored = [&path](Connection db, std::vector<OpenFault> faults) {
        return Opened{std::unique_ptr<Database>(new Database(std::move(db), path.string(), true)),
                      std::move(faults)};
    };
    auto in_memory = [&path](OpenFault fault) {
        return Opened{
            std::unique_ptr<Database>(new Database(open_in_memory(), path.string(), false)),
            {std::move(fault)}};
    };
    auto seed_and_open = [&] {
        Health health = Health::Unavailable;
        return seed_database(seed, path, hooks) ? open_sound(path, health) : Connection{};
    };

    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    if (type == fs::file_type::not_found) {
        Connection db = seed_and_open();
        return db ? stored(std::move(db), {}) : in_memory(cannot_store_fault());
    }

    Health health = Health::Damaged;  // a folder or other non-file under the database's name
    Connection db;
    if (type == fs::file_type::regular) {
        db = open_sound(path, health);
    } else if (type == fs::file_type::none || type == fs::file_type::unknown) {
        health = Health::Unavailable;  // its type could not be read
    }
    if (health == Health::Sound) return stored(std::move(db), {});
    if (health == Health::Busy) {
        // Another program holds the file: nothing in it is broken, and nothing is moved or
        // written; what can be read of the flag is read.
        auto opened = in_memory(in_use_fault());
        opened.db->busy_flags_ = flags_of_busy_file(path);
        return opened;
    }
    if (health == Health::Unavailable) return in_memory(cannot_store_fault());

    const std::optional<std::string> aside = move_aside(path, timestamp);
    if (!aside) return in_memory(damaged_not_stored_fault(std::nullopt));
    db = seed_and_open();
    if (!db) return in_memory(damaged_not_stored_fault(aside));
    return stored(std::move(db), {damaged_fault(*aside)});
}

std::vector<std::string> Database::read_privacy_flags() {
    if (busy_flags_) return *busy_flags_;
    std::vector<std::string> flags;
    Statement select(db_.get(), "SELECT zona FROM archivio2 ORDER BY rowid");
    while (select.step()) flags.push_back(select.text(0));
    return flags;
}

bool Database::mark_privacy_read() {
    Statement update(db_.get(), "UPDATE archivio2 SET zona = ?1 WHERE Id = ?2");
    update.bind_all("letto", 1);
    const int rc = update.run();
    if (rc == SQLITE_DONE) {
        // In memory the flag now reads as accepted for the rest of the session.
        if (busy_flags_) busy_flags_->assign(1, "letto");
        return true;
    }
    note_write_failure(rc);
    return false;
}

void Database::note_write_failure(int rc) {
    if (!write_fault_)
        write_fault_ =
            health_from_error(rc) == Health::Busy ? in_use_write_fault() : cannot_store_fault();
}

void Database::note_storage_failure() {
    note_write_failure(SQLITE_FULL);
}

std::optional<OpenFault> Database::take_write_fault() {
    if (write_fault_shown_ || !write_fault_) return std::nullopt;
    write_fault_shown_ = true;
    return write_fault_;
}

bool Database::store_test_result(std::string_view data, std::string_view zona,
                                 std::int64_t settimane) {
    Transaction transaction(db_.get());
    if (transaction.begin() != SQLITE_OK) return false;
    Statement result(db_.get(), "INSERT INTO archivio (data, zona) VALUES (?1, ?2)");
    result.bind_all(data, zona);
    if (result.run() != SQLITE_DONE) return false;
    Statement test(db_.get(), "INSERT INTO test (settimane) VALUES (?1)");
    test.bind(1, std::to_string(settimane));
    if (test.run() != SQLITE_DONE) return false;
    return transaction.commit() == SQLITE_OK;
}

std::optional<TestRow> Database::read_newest_test() {
    Statement select(db_.get(), "SELECT id, settimane FROM test ORDER BY rowid DESC LIMIT 1");
    if (!select.step()) return std::nullopt;
    return TestRow{select.integer(0), select.integer(1)};
}

std::vector<TherapyRow> Database::read_therapies() {
    std::vector<TherapyRow> rows;
    Statement select(db_.get(), "SELECT id, etichetta, ora, minuti FROM tabella ORDER BY rowid");
    while (select.step())
        rows.push_back({select.integer(0), select.text(1), select.text(2),
                        select.is_integer(3) ? std::optional(select.integer(3)) : std::nullopt});
    return rows;
}

std::vector<TherapyTime> Database::read_therapy_times() {
    std::vector<TherapyTime> rows;
    Statement select(db_.get(), "SELECT id, ora, minuti FROM tabella ORDER BY rowid");
    while (select.step())
        rows.push_back({select.integer(0), select.text(1),
                        select.is_integer(2) ? std::optional(select.integer(2)) : std::nullopt});
    return rows;
}

std::int64_t Database::count_therapies() {
    Statement count(db_.get(), "SELECT count(*) FROM tabella");
    return count.step() ? count.integer(0) : 0;
}

bool Database::insert_therapy(std::string_view etichetta, std::string_view ora,
                              std::int64_t minuti) {
    Statement insert(db_.get(), "INSERT INTO tabella (etichetta, ora, minuti) VALUES (?1, ?2, ?3)");
    insert.bind_all(etichetta, ora, minuti);
    const int rc = insert.run();
    if (rc == SQLITE_DONE) return true;
    note_write_failure(rc);
    return false;
}

bool Database::delete_therapy(std::int64_t id) {
    Statement remove(db_.get(), "DELETE FROM tabella WHERE id = ?1");
    remove.bind_all(id);
    const int rc = remove.run();
    if (rc == SQLITE_DONE) return true;
    note_write_failure(rc);
    return false;
}

namespace {

// Where a page of the archive starts: at a place in the stored order, or next to a row kept.
enum class PageFrom { Place, AfterRow, BeforeRow };

// Up to `limit` rows of archivio in stored order, read by one statement: from the place `key`
// (from 0), or just after or just before the row whose rowid is `key`. The rows before it are read
// nearest first, so that the statement reads no more than the page, then put in stored order.
std::vector<ArchiveRow> archive_page(sqlite3* db, PageFrom from, std::int64_t key,
                                     std::int64_t limit) {
    std::string sql = "SELECT data, zona, rowid FROM archivio ";
    switch (from) {
        case PageFrom::Place:
            sql += "ORDER BY rowid LIMIT ?2 OFFSET ?1";
            break;
        case PageFrom::AfterRow:
            sql += "WHERE rowid > ?1 ORDER BY rowid LIMIT ?2";
            break;
        case PageFrom::BeforeRow:
            sql += "WHERE rowid < ?1 ORDER BY rowid DESC LIMIT ?2";
            break;
    }
    Statement select(db, sql);
    select.bind_all(key, limit);
    std::vector<ArchiveRow> rows;
    while (select.step()) rows.push_back({select.text(0), select.text(1), select.integer(2)});
    if (from == PageFrom::BeforeRow) std::reverse(rows.begin(), rows.end());
    return rows;
}

}  // namespace

std::int64_t Database::count_archive_rows() {
    Statement count(db_.get(), "SELECT count(*) FROM archivio");
    return count.step() ? count.integer(0) : 0;
}

std::vector<ArchiveRow> Database::archive_rows_at(std::int64_t first, std::int64_t limit) {
    return archive_page(db_.get(), PageFrom::Place, first, limit);
}

std::vector<ArchiveRow> Database::archive_rows_after(std::int64_t rowid, std::int64_t limit) {
    return archive_page(db_.get(), PageFrom::AfterRow, rowid, limit);
}

std::vector<ArchiveRow> Database::archive_rows_before(std::int64_t rowid, std::int64_t limit) {
    return archive_page(db_.get(), PageFrom::BeforeRow, rowid, limit);
}

platform::Result<std::string> Database::run_for_script(std::string_view sql) {
    constexpr size_t kLargestRows = 1 << 20;
    if (!db_) return platform::Error("the database closed");
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (rc != SQLITE_OK || !stmt)
        return platform::Error(rc != SQLITE_OK ? sqlite3_errmsg(db_.get()) : "no statement");
    std::string_view rest(tail, static_cast<size_t>(sql.data() + sql.size() - tail));
    if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos)
        return platform::Error("more than one statement");
    std::string out;
    bool first_row = true;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (!first_row) out += ';';
        first_row = false;
        for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
            if (c) out += '|';
            const unsigned char* text = sqlite3_column_text(stmt.get(), c);
            if (text) out += reinterpret_cast<const char*>(text);
        }
        if (out.size() > kLargestRows) return platform::Error("rows of more than a megabyte");
    }
    if (rc != SQLITE_DONE) return platform::Error(sqlite3_errmsg(db_.get()));
    return out;
}

void Database::close() {
    db_.reset();
}

}  // namespace data
