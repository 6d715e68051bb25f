// Storing a finished self-assessment: the archive row of its date and zone and the test row of its
// moment, in one transaction, and what a write that fails answers and leaves behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/database.h"
#include "database_fixture.h"
#include "test_files.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace data_test {
namespace {

class ResultRows : public DatabaseDirs {
  protected:
    data::Database::Opened opened = open();
};

TEST_F(ResultRows, ResultsAreStoredInTheOrderTheyWereTakenAsTheirTexts) {
    ASSERT_TRUE(opened.db->store_test_result("23 12 2026", " Risultato: ZONA GIALLA", 1798000000));
    ASSERT_TRUE(opened.db->store_test_result("23 12 2026", " Risultato: ZONA VERDE", 1798000060));
    // Bound, never spliced: a quote is a character of the text.
    ASSERT_TRUE(
        opened.db->store_test_result("01 01 2027", "'); DROP TABLE archivio; --", 1798100000));
    EXPECT_THAT(
        query(stored_file(), "SELECT data, zona, typeof(data) FROM archivio ORDER BY rowid"),
        ElementsAre("23 12 2026| Risultato: ZONA GIALLA|text",
                    "23 12 2026| Risultato: ZONA VERDE|text",
                    "01 01 2027|'); DROP TABLE archivio; --|text"));
}

TEST_F(ResultRows, TheMomentOfATestIsStoredAsANumberAndIsTheNewestTest) {
    ASSERT_TRUE(opened.db->store_test_result("23 12 2026", " Risultato: ZONA VERDE", 1798000000));
    ASSERT_TRUE(opened.db->store_test_result("23 12 2026", " Risultato: ZONA VERDE", 1798000060));
    EXPECT_THAT(query(stored_file(), "SELECT id, settimane, typeof(settimane) FROM test"),
                ElementsAre("1|1798000000|integer", "2|1798000060|integer"));
    auto newest = opened.db->read_newest_test();
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->settimane, 1798000060);
}

// A write of a finished test that fails somewhere on its way: before anything is written (another
// program holds the file), at the archive's row, or at the test's row after the archive's went in
// (a disk that fills, a kill between the two).
struct Failure {
    const char* name;
    const char* on_the_file;  // run by another program on the stored file while the app writes
    bool held;                // kept as a transaction of that program (a lock), else run at once
};

const Failure kFailures[] = {
    {"another program holds the file", "BEGIN IMMEDIATE", true},
    {"the archive's row is refused",
     "CREATE TRIGGER refuse BEFORE INSERT ON archivio BEGIN SELECT RAISE(ABORT, 'full'); END",
     false},
    {"the test's row is refused after the archive's went in",
     "CREATE TRIGGER refuse BEFORE INSERT ON test BEGIN SELECT RAISE(ABORT, 'full'); END", false},
};

TEST_F(ResultRows, AResultIsStoredWithItsTestOrNotAtAll) {
    // One test stored before, which every failure leaves as it was.
    ASSERT_TRUE(opened.db->store_test_result("22 12 2026", " Risultato: ZONA VERDE", 1797900000));
    for (const auto& f : kFailures) {
        SCOPED_TRACE(f.name);
        {
            std::unique_ptr<OtherProgram> other;
            if (f.held)
                other = std::make_unique<OtherProgram>(stored_file(), f.on_the_file);
            else
                exec_sql(stored_file(), f.on_the_file);
            EXPECT_FALSE(
                opened.db->store_test_result("23 12 2026", " Risultato: ZONA ROSSA", 1798000000));
        }
        EXPECT_THAT(query(stored_file(), "SELECT data, zona FROM archivio"),
                    ElementsAre("22 12 2026| Risultato: ZONA VERDE"));
        EXPECT_THAT(query(stored_file(), "SELECT settimane FROM test"), ElementsAre("1797900000"));
        // Writing results says nothing through the storage alert: the user is not told.
        EXPECT_FALSE(opened.db->take_write_fault().has_value());
        exec_sql(stored_file(), "DROP TRIGGER IF EXISTS refuse");
    }
    // Nothing of a failed write is left open on the connection: the next test is stored, and
    // another program reads it at once.
    ASSERT_TRUE(opened.db->store_test_result("24 12 2026", " Risultato: ZONA GIALLA", 1798100000));
    EXPECT_THAT(query(stored_file(), "SELECT data FROM archivio ORDER BY rowid"),
                ElementsAre("22 12 2026", "24 12 2026"));
    EXPECT_THAT(query(stored_file(), "SELECT settimane FROM test ORDER BY rowid"),
                ElementsAre("1797900000", "1798100000"));
}

TEST_F(ResultRows, AWriteOnAClosedDatabaseAnswersFalse) {
    opened.db->close();
    EXPECT_FALSE(opened.db->store_test_result("23 12 2026", " Risultato: ZONA ROSSA", 1798000000));
    EXPECT_THAT(query(stored_file(), "SELECT * FROM archivio"), IsEmpty());
    EXPECT_THAT(query(stored_file(), "SELECT * FROM test"), IsEmpty());
}

}  // namespace
}  // namespace data_test
