// Reading and setting the privacy-notice flag in archivio2.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "data/database.h"
#include "database_fixture.h"
#include "test_files.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace data_test {
namespace {

struct FlagRowsCase {
    const char* name;
    const char* change;  // run on the freshly seeded file
    // What read_privacy_flags must give afterwards, in this order.
    std::vector<std::string> flags;

    friend void PrintTo(const FlagRowsCase& c, std::ostream* out) { *out << c.name; }
};

// A NULL zone reads as an empty string and keeps its place instead of being skipped. In the last
// case 7 is inserted before 0, yet the rows come back as 0, 1, 7: the order is that of Id, with
// the seed's own row, Id 1, between the two.
const FlagRowsCase kFlagRowsCases[] = {
    {"NoRows", "DELETE FROM archivio2", {}},
    {"LaterRowsFollowTheFlag",
     "INSERT INTO archivio2 (Id, zona) VALUES (2, 'letto'), (3, NULL)",
     {"nonletto", "letto", ""}},
    {"StoredOrderIsKeyOrder",
     "INSERT INTO archivio2 (Id, zona) VALUES (7, 'sette'); "
     "INSERT INTO archivio2 (Id, zona) VALUES (0, 'zero')",
     {"zero", "nonletto", "sette"}},
};

class FlagRowsTest : public DatabaseDirs, public testing::WithParamInterface<FlagRowsCase> {};

TEST_P(FlagRowsTest, EveryRowIsReadInStoredOrder) {
    const data::Database::Opened opened = open();
    // Changed through another connection while `opened` is live, so the read below has to go to
    // the file and cannot answer from what it saw at opening.
    exec_sql(stored_file(), GetParam().change);

    EXPECT_THAT(opened.db->read_privacy_flags(), ElementsAreArray(GetParam().flags));
}

INSTANTIATE_TEST_SUITE_P(Rows, FlagRowsTest, testing::ValuesIn(kFlagRowsCases),
                         [](const auto& test) { return std::string(test.param.name); });

using PrivacyFlagTest = DatabaseDirs;

TEST_F(PrivacyFlagTest, AcceptingTouchesOnlyTheRowWithId1) {
    const data::Database::Opened opened = open();
    // Rows 0 and 2 hold the same "nonletto" as row 1, so an update that chose its rows by value,
    // or took the first row, would show.
    exec_sql(stored_file(),
             "INSERT INTO archivio2 (Id, zona) VALUES (0, 'nonletto'), (2, 'nonletto'), (3, NULL)");

    opened.db->mark_privacy_read();

    EXPECT_THAT(query(stored_file(), "SELECT Id, zona FROM archivio2 ORDER BY Id"),
                ElementsAre("0|nonletto", "1|letto", "2|nonletto", "3|NULL"));
}

// Accepting changes an existing row and never inserts one, so with the table empty the flags stay
// empty.
TEST_F(PrivacyFlagTest, AcceptingWithoutAFlagRowAddsNone) {
    const data::Database::Opened opened = open();
    exec_sql(stored_file(), "DELETE FROM archivio2");

    opened.db->mark_privacy_read();

    EXPECT_THAT(opened.db->read_privacy_flags(), IsEmpty());
}

TEST_F(PrivacyFlagTest, AFlagThatCannotBeWrittenGivesItsAlertOnce) {
    const data::Database::Opened opened = open();
    // Nothing is pending before a write has failed.
    EXPECT_FALSE(opened.db->take_write_fault().has_value());
    {
        // BEGIN IMMEDIATE takes the write lock at once, without having to change anything. It
        // lasts until `other` is destroyed at the closing brace, whose ROLLBACK frees the file for
        // the write further down.
        OtherProgram other(stored_file(), "BEGIN IMMEDIATE");
        EXPECT_FALSE(opened.db->mark_privacy_read());
    }
    // Taking the fault also clears it, so the second call finds none and the same alert is not
    // shown twice.
    EXPECT_EQ(opened.db->take_write_fault(), data::in_use_write_fault());
    EXPECT_FALSE(opened.db->take_write_fault().has_value());
    // The refused write left the stored flag as it was.
    EXPECT_THAT(opened.db->read_privacy_flags(), ElementsAre("nonletto"));
    // Once the file is free again, the flag is written and nothing more is said.
    EXPECT_TRUE(opened.db->mark_privacy_read());
    EXPECT_FALSE(opened.db->take_write_fault().has_value());
    EXPECT_THAT(opened.db->read_privacy_flags(), ElementsAre("letto"));
}

TEST_F(PrivacyFlagTest, AReadOnlyFileGivesTheStorageAlert) {
    // File permissions do not hold root back, so the write would succeed and the expectations
    // below would fail for no fault of the code.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes a read-only file";
    { const data::Database::Opened first = open(); }
    // Done after the first open has seeded the file, and before the open under test, which then
    // meets a file it may read but not write.
    std::filesystem::permissions(stored_file(), std::filesystem::perms::owner_read);
    const data::Database::Opened opened = open();
    EXPECT_FALSE(opened.db->mark_privacy_read());
    // The same failed call as with a locked file, but a different alert: waiting does not help
    // here, so it is the storage alert and not the in-use one.
    EXPECT_EQ(opened.db->take_write_fault(), data::cannot_store_fault());
    std::filesystem::permissions(stored_file(), std::filesystem::perms::owner_all);
}

TEST_F(PrivacyFlagTest, AFileHeldByAnotherProgramIsInUseNotBroken) {
    { const data::Database::Opened first = open(); }
    exec_sql(stored_file(), "UPDATE archivio2 SET zona = 'letto'");
    // BEGIN EXCLUSIVE goes further than the IMMEDIATE used above: outside write-ahead mode it
    // keeps readers out too, so the open cannot even look at the tables. That must not count as
    // damage, or a good file would be moved aside.
    OtherProgram other(stored_file(), "BEGIN EXCLUSIVE");
    const data::Database::Opened opened = open();
    // An ASSERT, since faults[0] is read next.
    ASSERT_EQ(opened.faults.size(), 1u);
    EXPECT_EQ(opened.faults[0], data::in_use_fault());
    EXPECT_FALSE(opened.db->stored());
    // Nothing was moved aside or made anew.
    EXPECT_EQ(entries(documents), std::vector<std::string>{"memo2.sqlite"});
}

}  // namespace
}  // namespace data_test
