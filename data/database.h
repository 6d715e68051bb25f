// The app's one database: opening it (seeding it from the shipped copy on first start) and every
// statement the app runs on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/connection.h"
#include "data/faults.h"
#include "data/seeding.h"
#include "platform/core/result.h"

namespace data {

// A row of test: one self-assessment and its moment.
struct TestRow {
    std::int64_t id = 0;
    std::int64_t settimane = 0;  // seconds since the epoch
};

// A row of archivio: one self-assessment result, its date text and its zone text (NULL reads as
// "").
struct ArchiveRow {
    std::string data;
    std::string zona;
    std::int64_t rowid = 0;  // its place in the stored order
};

// A row of tabella: one therapy reminder.
// When a therapy is due, without its label: all that arming its reminder reads (a label may be of
// any length).
struct TherapyTime {
    std::int64_t id = 0;
    std::string ora;                     // the two-digit hour as picked, "07"
    std::optional<std::int64_t> minuti;  // as in TherapyRow
};

struct TherapyRow {
    std::int64_t id = 0;
    std::string etichetta;
    std::string ora;  // the two-digit hour as picked, "07"
    // As stored; nothing when the column holds no whole number ('trenta', 5.9, NULL), which is no
    // minute of an hour.
    std::optional<std::int64_t> minuti;
};

class Database {
  public:
    // Not a Result: there is always a database to go on with (in memory at worst), and the alerts
    // that say what befell the stored one come beside it.
    struct Opened {
        std::unique_ptr<Database> db;   // never null
        std::vector<OpenFault> faults;  // alerts to show the user, at most one
    };

    // Opens "memo2.sqlite" in `documents_dir` (created if missing), first copying it from
    // `resource_dir` when the documents folder has none. A file there that is not a sound database
    // is renamed aside with `timestamp` (e.g. "20261223-053342") in its name and replaced by a
    // fresh copy. When nothing can be stored, the database lives in memory for this session, made
    // from the same tables and rows as the shipped copy. Moving a file aside and running in memory
    // each come with one alert in `faults`. A file held by another program is neither: the session
    // runs in memory, saying that the data is in use elsewhere, and reads what it can of the flag.
    static Opened open(const std::filesystem::path& documents_dir,
                       const std::filesystem::path& resource_dir, const std::string& timestamp);
    // The same, with hooks into the copy of the shipped file.
    static Opened open(const std::filesystem::path& documents_dir,
                       const std::filesystem::path& resource_dir, const std::string& timestamp,
                       const SeedHooks& hooks);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Full path of the database file in the documents folder, also while running in memory.
    const std::string& path() const { return path_; }
    // False when running on the in-memory database: nothing outlives the session. What the device
    // holds from earlier sessions (the reminders armed then) is then left as it is, since nothing
    // here could arm it again.
    bool stored() const { return stored_; }

    // zona of every archivio2 row in stored order; the last one is the flag. NULL reads as "".
    std::vector<std::string> read_privacy_flags();
    // Records that the privacy notice was accepted: the flag is the row with Id 1. False when it
    // could not be written (a read-only file or folder, a lock held by another program).
    bool mark_privacy_read();
    // The alert for the first write that failed in this session, once; nothing afterwards, and
    // nothing while every write held.
    std::optional<OpenFault> take_write_fault();
    // A write the storage under the file refused after SQLite had it (a sync of the browser's
    // storage that failed): a failed write, as one SQLite saw fail.
    void note_storage_failure();

    // Stores one finished self-assessment in one transaction: its result in archivio (the local
    // date "DD MM YYYY" and the zone text) and its moment in test (seconds since the epoch, written
    // as the text of its digits). Both rows are stored or neither is: a result is never archived
    // without the test its re-test reminder is armed from. False when it could not be written.
    bool store_test_result(std::string_view data, std::string_view zona, std::int64_t settimane);
    // The newest row of test (highest rowid), if there is one.
    std::optional<TestRow> read_newest_test();
    // Every row of tabella, in stored order.
    std::vector<TherapyRow> read_therapies();
    // The same rows, in the same order, without their labels.
    std::vector<TherapyTime> read_therapy_times();
    // How many rows tabella holds; 0 when it cannot be read.
    std::int64_t count_therapies();
    // Stores one therapy; the label is bound as given, whatever characters it holds. False when it
    // could not be written (take_write_fault then says why, once).
    bool insert_therapy(std::string_view etichetta, std::string_view ora, std::int64_t minuti);
    // Deletes the therapy with that id; false when the database refused (as insert_therapy).
    bool delete_therapy(std::int64_t id);
    // How many rows archivio holds; 0 when it cannot be read.
    std::int64_t count_archive_rows();
    // Up to `limit` rows of archivio in stored order (oldest first): from the one at place `first`
    // (from 0), or those just after or just before the row with that rowid. Each reads only what it
    // gives, so a screenful of a long archive costs what a screenful costs.
    std::vector<ArchiveRow> archive_rows_at(std::int64_t first, std::int64_t limit);
    std::vector<ArchiveRow> archive_rows_after(std::int64_t rowid, std::int64_t limit);
    std::vector<ArchiveRow> archive_rows_before(std::int64_t rowid, std::int64_t limit);

    // One statement a test script chose (the automation driver's sql): the rows it gave as text,
    // "|" between columns and ";" between rows, NULL as empty; refused, saying why, when it does
    // not prepare, is more than one statement, fails, or its rows pass a megabyte.
    platform::Result<std::string> run_for_script(std::string_view sql);

    // Closes the database; statements run afterwards do nothing. Closing again does nothing.
    void close();

  private:
    Database(Connection db, std::string path, bool stored);
    // Keeps the fault of a write that failed with rc, the first one only.
    void note_write_failure(int rc);

    Connection db_;
    std::string path_;
    bool stored_;
    // The flags read from a file another program holds, when they could be read.
    std::optional<std::vector<std::string>> busy_flags_;
    std::optional<OpenFault> write_fault_;
    bool write_fault_shown_ = false;
};

}  // namespace data
