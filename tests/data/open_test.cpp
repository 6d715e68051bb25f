// Opening the database: seeding on first start, keeping an existing copy, moving a damaged file
// aside, and the in-memory stand-in when nothing can be stored.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "data/database.h"
#include "database_fixture.h"
#include "test_files.h"

namespace fs = std::filesystem;
using data::Database;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

namespace data_test {
namespace {

// The name a damaged file is expected to get: the stored name, a marker and the stamp given to the
// open. The fixture passes a fixed kStamp rather than the clock's time, so the tests can spell the
// whole name out: memo2.sqlite.danneggiato-20261223-053342.
const std::string kAsideName = std::string("memo2.sqlite.danneggiato-") + kStamp;

using OpenTest = DatabaseDirs;

TEST_F(OpenTest, FirstStartSeedsTheDocumentsCopy) {
    // The fixture only names the documents folder and makes the resources, so this open has to
    // create the folder as well as the file in it.
    const Database::Opened opened = open();

    EXPECT_THAT(opened.faults, IsEmpty());
    EXPECT_TRUE(opened.db->stored());
    EXPECT_EQ(opened.db->path(), stored_file().string());
    EXPECT_THAT(opened.db->read_privacy_flags(), ElementsAre("nonletto"));
    // The whole listing is compared, so a temporary copy or a journal left beside the database
    // would fail here.
    EXPECT_THAT(entries(documents), ElementsAre("memo2.sqlite"));
}

TEST_F(OpenTest, AcceptedNoticeIsStillAcceptedAfterRestart) {
    {
        const Database::Opened opened = open();
        opened.db->mark_privacy_read();
        opened.db->close();
        // A second close has to do nothing: the object outlives its connection, and the read after
        // it answers with no rows instead of failing.
        opened.db->close();
        EXPECT_THAT(opened.db->read_privacy_flags(), IsEmpty()) << "closed, nothing to read";
    }
    // The first object went out of scope with the block above, so the flag can only come from the
    // file.
    const Database::Opened reopened = open();

    EXPECT_THAT(reopened.faults, IsEmpty());
    EXPECT_TRUE(reopened.db->stored());
    EXPECT_THAT(reopened.db->read_privacy_flags(), ElementsAre("letto"));
}

TEST_F(OpenTest, ExistingCopyIsNotReplacedByADifferentSeed) {
    // Only the seeding matters here. The result is dropped at the end of the statement, so nothing
    // of this open is alive when the seed changes.
    open();
    // Marks the seed with a value the stored copy does not have: a second seeding would make the
    // flags below read "nuovo seme" instead of "nonletto".
    exec_sql(seed_file(), "UPDATE archivio2 SET zona = 'nuovo seme'");
    const std::string before = read_bytes(stored_file());

    const Database::Opened reopened = open();

    EXPECT_THAT(reopened.faults, IsEmpty());
    EXPECT_THAT(reopened.db->read_privacy_flags(), ElementsAre("nonletto"));
    // Closed before the bytes are compared, so the comparison covers what opening, reading and
    // closing together do to the file.
    reopened.db->close();
    EXPECT_EQ(read_bytes(stored_file()), before);
}

TEST_F(OpenTest, StrayJournalOfADeletedDatabaseIsNotAppliedToTheFreshCopy) {
    // A write-ahead log left by an earlier database whose flag said "letto": SQLite would replay it
    // onto a fresh copy of the same seed.
    const fs::path earlier = tmp.path() / "earlier.sqlite";
    // The earlier database starts as a copy of the same seed, so its log describes pages that
    // match those of the fresh copy; a log from an unrelated file would not put the replay to the
    // test.
    fs::copy_file(seed_file(), earlier);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(earlier.c_str(), &db), SQLITE_OK);
        // In WAL mode the update goes to the "-wal" file first, which makes that file alone carry
        // the "letto".
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode = WAL;"
                               "UPDATE archivio2 SET zona = 'letto' WHERE Id = 1;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        fs::create_directories(documents);
        // Copied while the connection is still open: closing the last connection writes the log
        // back into the database and deletes it, leaving nothing to copy. Only the log is put in
        // the documents folder, with no database beside it.
        fs::copy_file(earlier.string() + "-wal", stored_file().string() + "-wal");
        sqlite3_close(db);
    }

    const Database::Opened opened = open();

    EXPECT_THAT(opened.faults, IsEmpty());
    // A replayed log would show here as "letto".
    EXPECT_THAT(opened.db->read_privacy_flags(), ElementsAre("nonletto"));
}

// Files under the database's name that are not a database the app can use.
struct DamagedCase {
    const char* name;
    // Puts the damaged thing at `file`. The documents folder exists by then, and `seed` is there
    // for the cases that damage a real database instead of writing one from nothing.
    std::function<void(const fs::path& file, const fs::path& seed)> make;

    // googletest finds this by the type and prints the case's name in a failure, where it would
    // otherwise dump the struct's bytes.
    friend void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }
};

// The file's bytes, or a marker for a folder, to show a moved file is untouched.
std::string snapshot(const fs::path& path) {
    return fs::is_directory(path) ? std::string("<folder>") : read_bytes(path);
}

// The seed's page size; the page count sits at byte 28 of the header, big-endian.
constexpr std::size_t kPageSize = 4096;
// Not a database: text, a NUL, two bytes no text has, and the literal's own closing NUL.
constexpr char kNotADatabase[] = "Respirello, non un database\0\xff\x01 ";

const DamagedCase kDamagedCases[] = {
    {"NotSqlite",
     [](const fs::path& file, const fs::path&) {
         // The length is given because a string built from the bare pointer would stop at the NUL
         // inside the text. With it all 32 bytes of the array go in, followed by 5000 of filler.
         write_bytes(file,
                     std::string(kNotADatabase, sizeof kNotADatabase) + std::string(5000, 'x'));
     }},
    {"Empty", [](const fs::path& file, const fs::path&) { write_bytes(file, ""); }},
    {"CorruptPages",
     [](const fs::path& file, const fs::path& seed) {
         // Page 1 (the schema) stays readable; the table pages after it are overwritten.
         std::string bytes = read_bytes(seed);
         // Replaces everything from byte 4096 on with as many bytes of 0xa5. The size stays the
         // same, so the page count in the header still agrees with the file and the damage shows
         // only when a table page is read.
         bytes.replace(kPageSize, bytes.size() - kPageSize, bytes.size() - kPageSize, '\xa5');
         write_bytes(file, bytes);
     }},
    {"PageNoTableUses",
     [](const fs::path& file, const fs::path& seed) {
         // Every table reads fine, but the quick check finds a page that belongs to nothing.
         std::string bytes = read_bytes(seed);
         // One more than the seed has, since the header has to count the page appended below;
         // otherwise the count and the file's size would disagree.
         const auto pages = static_cast<unsigned>(bytes.size() / kPageSize) + 1;
         // Highest byte first, with shifts of 24, 16, 8 and 0: a count of 7 is written as 0, 0, 0,
         // 7.
         for (unsigned i = 0; i < 4; ++i) bytes[28 + i] = static_cast<char>(pages >> (24 - 8 * i));
         bytes.append(kPageSize, '\0');
         write_bytes(file, bytes);
     }},
    {"MissingTables",
     [](const fs::path& file, const fs::path&) {
         // A sound SQLite file with the flag table but none of the others. Its flag says "letto",
         // so an open that accepted it would be caught by the "nonletto" the test expects.
         exec_sql(file,
                  "CREATE TABLE archivio2 (Id INTEGER PRIMARY KEY, zona TEXT);"
                  "INSERT INTO archivio2 VALUES (1, 'letto');");
     }},
    {"MissingColumn",
     [](const fs::path& file, const fs::path&) {
         // All four tables are there, but tabella lacks its `ora` column: checking for table names
         // alone would let this file through.
         exec_sql(file,
                  "CREATE TABLE archivio2 (Id INTEGER PRIMARY KEY, zona TEXT);"
                  "CREATE TABLE archivio (data TEXT, zona TEXT);"
                  "CREATE TABLE test (id INTEGER PRIMARY KEY AUTOINCREMENT, settimane INTEGER);"
                  "CREATE TABLE tabella (id INTEGER PRIMARY KEY AUTOINCREMENT, etichetta TEXT,"
                  " minuti INTEGER);");
     }},
    {"Folder", [](const fs::path& file, const fs::path&) { fs::create_directory(file); }},
};

// The fixture's constructor has already laid out the seed when the test body runs, so a case can
// copy from it.
class DamagedFileTest : public DatabaseDirs, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, IsKeptAsideAndReplacedByAFreshCopy) {
    fs::create_directories(documents);
    GetParam().make(stored_file(), seed_file());
    // Taken before the open, since afterwards the fresh copy stands under this name.
    const std::string before = snapshot(stored_file());

    const Database::Opened opened = open();

    // Exactly one fault, and it carries the name the file was moved to, so the user can be told
    // where it is.
    EXPECT_THAT(opened.faults, ElementsAre(data::damaged_fault(kAsideName)));
    EXPECT_TRUE(opened.db->stored());
    EXPECT_THAT(opened.db->read_privacy_flags(), ElementsAre("nonletto"));
    EXPECT_THAT(entries(documents), ElementsAre("memo2.sqlite", kAsideName));
    EXPECT_EQ(snapshot(documents / kAsideName), before);
}

// The case's name becomes part of the test's name, where googletest takes only letters, digits and
// underscores; a new case's name has to keep to that and be unique.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFileTest, testing::ValuesIn(kDamagedCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(OpenTest, DamagedAgainWithTheSameTimestampTakesTheNextFreeName) {
    fs::create_directories(documents);
    write_bytes(stored_file(), std::string(100, 'a'));
    // Moves the file of a's aside under the stamped name and puts a fresh copy in its place, which
    // the next line spoils again.
    open();
    write_bytes(stored_file(), std::string(100, 'b'));

    const Database::Opened opened = open();

    // Both opens use the same stamp, so the first name is taken and "-2" is added. The differing
    // contents show below that the earlier file was not overwritten.
    EXPECT_THAT(opened.faults, ElementsAre(data::damaged_fault(kAsideName + "-2")));
    EXPECT_EQ(read_bytes(documents / kAsideName), std::string(100, 'a'));
    EXPECT_EQ(read_bytes(documents / (kAsideName + "-2")), std::string(100, 'b'));
}

TEST_F(OpenTest, DamagedFileWithoutASeedIsKeptAsideAndTheSessionRunsInMemory) {
    fs::create_directories(documents);
    write_bytes(stored_file(), "guasto");
    // Without the seed the damaged file can still be moved, but nothing can take its place.
    fs::remove(seed_file());

    const Database::Opened opened = open();

    EXPECT_THAT(opened.faults, ElementsAre(data::damaged_not_stored_fault(kAsideName)));
    EXPECT_FALSE(opened.db->stored());
    // The flag row is there though the seed is gone, so the in-memory database does not depend on
    // the resource file for it.
    EXPECT_THAT(opened.db->read_privacy_flags(), ElementsAre("nonletto"));
    EXPECT_THAT(entries(documents), ElementsAre(kAsideName));
    EXPECT_EQ(read_bytes(documents / kAsideName), "guasto");
}

// Starts on which nothing can be stored: a seed that cannot be used, or a documents folder that
// cannot be made.
struct NoStorageCase {
    const char* name;
    // Spoils one of the two places before the open. The documents folder does not exist yet, which
    // lets a case put a plain file where it should be.
    std::function<void(const fs::path& documents, const fs::path& seed)> make;
    // Where the documents folder is, relative to the fixture's documents folder.
    const char* documents_below = "";

    friend void PrintTo(const NoStorageCase& c, std::ostream* out) { *out << c.name; }
};

// The first four spoil the seed, the last two the documents folder. An empty seed needs its own
// case because SQLite opens a file of no bytes without complaint, as a database with no tables.
const NoStorageCase kNoStorageCases[] = {
    {"SeedMissing", [](const fs::path&, const fs::path& seed) { fs::remove(seed); }},
    {"SeedIsAFolder",
     [](const fs::path&, const fs::path& seed) {
         // The seed file has to go first: a folder cannot be created over an existing file.
         fs::remove(seed);
         fs::create_directory(seed);
     }},
    {"SeedNotADatabase",
     [](const fs::path&, const fs::path& seed) { write_bytes(seed, std::string(8192, 'z')); }},
    {"SeedEmpty", [](const fs::path&, const fs::path& seed) { write_bytes(seed, ""); }},
    {"DocumentsIsAFile",
     [](const fs::path& documents, const fs::path&) { write_bytes(documents, "file"); }},
    {"DocumentsUnderAFile",
     [](const fs::path& documents, const fs::path&) { write_bytes(documents, "file"); }, "sotto"},
};

class NoStorageTest : public DatabaseDirs, public testing::WithParamInterface<NoStorageCase> {};

TEST_P(NoStorageTest, SessionRunsInMemoryOnTheSeedRows) {
    GetParam().make(documents, seed_file());
    // With the default "" this is the documents folder itself; "sotto" gives a folder below what
    // is a plain file, which can never be created.
    const fs::path documents_dir = documents / GetParam().documents_below;
    const std::vector<std::string> documents_before = entries(documents_dir);

    // Called directly because the fixture's open() can only pass its own documents folder.
    const Database::Opened opened = Database::open(documents_dir, resources, kStamp);

    EXPECT_THAT(opened.faults, ElementsAre(data::cannot_store_fault()));
    EXPECT_FALSE(opened.db->stored());
    EXPECT_EQ(opened.db->path(), (documents_dir / "memo2.sqlite").string());
    EXPECT_THAT(opened.db->read_privacy_flags(), ElementsAre("nonletto"));
    // The in-memory database takes writes too, so accepting the notice holds for the rest of the
    // session.
    opened.db->mark_privacy_read();
    EXPECT_THAT(opened.db->read_privacy_flags(), ElementsAre("letto"));
    EXPECT_FALSE(present(documents_dir / "memo2.sqlite"));
    EXPECT_EQ(entries(documents_dir), documents_before);
}

INSTANTIATE_TEST_SUITE_P(Causes, NoStorageTest, testing::ValuesIn(kNoStorageCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(OpenTest, FailedCopyLeavesNoFileAndTheNextStartSeeds) {
    // The hook answers false the first time the copy asks it, which makes the copy give up
    // partway.
    const data::SeedHooks fail_after_first_block{[](std::uintmax_t) { return false; }};

    const Database::Opened failed = open(fail_after_first_block);

    EXPECT_THAT(failed.faults, ElementsAre(data::cannot_store_fault()));
    EXPECT_FALSE(failed.db->stored());
    // The folder may stay, but nothing in it: a partial file under the real name would be taken
    // for an existing database at the next start.
    EXPECT_THAT(entries(documents), IsEmpty());

    const Database::Opened next = open();

    EXPECT_THAT(next.faults, IsEmpty());
    EXPECT_TRUE(next.db->stored());
    EXPECT_THAT(next.db->read_privacy_flags(), ElementsAre("nonletto"));
}

TEST_F(OpenTest, StartKilledMidCopyLeavesNoFileAndTheNextStartSeeds) {
    // The copy runs in a child process that dies after its first block, as a start that is killed.
    GTEST_FLAG_SET(death_test_style, "fast");
    // An exit code of the test's own choosing, so that a child ending in some other way does not
    // pass for the killed copy.
    constexpr int kKilled = 9;
    // _Exit runs no destructors and no exit handlers, so neither the copy's own cleanup nor the
    // fixture's can tidy up, as in a real kill.
    const data::SeedHooks die_after_first_block{
        [](std::uintmax_t) -> bool { std::_Exit(kKilled); }};

    // In the "fast" style the child is forked at this statement and works in the folders the
    // parent looks at next. The "threadsafe" style would run the test again from its start in a
    // new process, with a fixture of its own.
    EXPECT_EXIT(open(die_after_first_block), testing::ExitedWithCode(kKilled), "");

    // The database's name appears only once the copy is whole; until then the bytes are under the
    // ".copia-" name.
    EXPECT_FALSE(present(stored_file()));
    const std::vector<std::string> left = entries(documents);
    // An ASSERT, because left[0] is used next.
    ASSERT_THAT(left, ElementsAre(StartsWith("memo2.sqlite.copia-")));
    EXPECT_LT(fs::file_size(documents / left[0]), fs::file_size(seed_file())) << "cut short";

    const Database::Opened next = open();

    EXPECT_THAT(next.faults, IsEmpty());
    EXPECT_TRUE(next.db->stored());
    EXPECT_THAT(next.db->read_privacy_flags(), ElementsAre("nonletto"));
    // The next start also clears away the cut-short copy of the killed one.
    EXPECT_THAT(entries(documents), ElementsAre("memo2.sqlite"));
}

}  // namespace
}  // namespace data_test
