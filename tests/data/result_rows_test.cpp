// Storing a self-assessment: the archive row of its date and zone, the test row of its moment,
// and what a write that fails answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(opened.db->insert_result("23 12 2026", " Risultato: ZONA GIALLA"));
    ASSERT_TRUE(opened.db->insert_result("23 12 2026", " Risultato: ZONA VERDE"));
    // Bound, never spliced: a quote is a character of the text.
    ASSERT_TRUE(opened.db->insert_result("01 01 2027", "'); DROP TABLE archivio; --"));
    EXPECT_THAT(
        query(stored_file(), "SELECT data, zona, typeof(data) FROM archivio ORDER BY rowid"),
        ElementsAre("23 12 2026| Risultato: ZONA GIALLA|text",
                    "23 12 2026| Risultato: ZONA VERDE|text",
                    "01 01 2027|'); DROP TABLE archivio; --|text"));
}

TEST_F(ResultRows, TheMomentOfATestIsStoredAsANumberAndIsTheNewestTest) {
    ASSERT_TRUE(opened.db->insert_test(1798000000));
    ASSERT_TRUE(opened.db->insert_test(1798000060));
    EXPECT_THAT(query(stored_file(), "SELECT id, settimane, typeof(settimane) FROM test"),
                ElementsAre("1|1798000000|integer", "2|1798000060|integer"));
    auto newest = opened.db->read_newest_test();
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->settimane, 1798000060);
}

TEST_F(ResultRows, AWriteThatCannotBeMadeAnswersFalseAndStoresNothing) {
    {
        OtherProgram other(stored_file(), "BEGIN IMMEDIATE");
        EXPECT_FALSE(opened.db->insert_result("23 12 2026", " Risultato: ZONA ROSSA"));
    }
    EXPECT_THAT(query(stored_file(), "SELECT * FROM archivio"), IsEmpty());
    EXPECT_THAT(query(stored_file(), "SELECT * FROM test"), IsEmpty());
    // Writing results says nothing through the storage alert: the user is not told.
    EXPECT_FALSE(opened.db->take_write_fault().has_value());
    opened.db->close();
    EXPECT_FALSE(opened.db->insert_result("23 12 2026", " Risultato: ZONA ROSSA"));
    EXPECT_FALSE(opened.db->insert_test(1798000000));
}

}  // namespace
}  // namespace data_test
