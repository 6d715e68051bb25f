// Reading what the reminders are armed from: the newest test and the stored therapies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/database.h"
#include "database_fixture.h"
#include "test_files.h"

namespace data_test {
namespace {

class ReminderRows : public DatabaseDirs {
  protected:
    // Initialised after the base class has put the seed in place, so each test starts with a
    // seeded file and a live connection, and its exec_sql calls change the file underneath that
    // connection.
    data::Database::Opened opened = open();
};

TEST_F(ReminderRows, TheShippedCopyHasNoTestAndNoTherapy) {
    // No test stored is an empty optional, not a row of zeros that could be taken for a moment in
    // 1970.
    EXPECT_FALSE(opened.db->read_newest_test().has_value());
    EXPECT_TRUE(opened.db->read_therapies().empty());
}

TEST_F(ReminderRows, TheNewestTestIsTheOneWithTheHighestRowid) {
    // Inserted out of time order: the newest is the last inserted, not the latest moment.
    exec_sql(stored_file(),
             "INSERT INTO test (settimane) VALUES ('1774000000');"
             "INSERT INTO test (settimane) VALUES ('1775000000');"
             "INSERT INTO test (settimane) VALUES ('1773000000')");
    // The three rows get ids 1, 2 and 3. The last holds the smallest moment, 1773000000, so
    // picking by the highest `settimane` would give id 2 and fail. The moments are inserted as
    // quoted text and still have to read as numbers.
    auto newest = opened.db->read_newest_test();
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->id, 3);
    EXPECT_EQ(newest->settimane, 1773000000);
}

TEST_F(ReminderRows, TherapiesComeInStoredOrderWithTheHourAsWritten) {
    // The doubled quote is SQL's way of writing one apostrophe. Deleting id 1 leaves a gap at the
    // start, so an id cannot be worked out from a row's position: the rows left are 2, 3 and 4.
    exec_sql(stored_file(),
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Ventolin', '07', 5);"
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('L''inalatore', '21', 0);"
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Sera', '00', 59);"
             "DELETE FROM tabella WHERE id = 1;"
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Mattina', '08', 30)");
    auto rows = opened.db->read_therapies();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_EQ(rows[0].etichetta, "L'inalatore");
    EXPECT_EQ(rows[0].ora, "21");
    EXPECT_EQ(rows[0].minuti, 0);
    // The hour stays text, so its leading zero is kept: "00", not "0".
    EXPECT_EQ(rows[1].ora, "00");
    EXPECT_EQ(rows[1].minuti, 59);
    EXPECT_EQ(rows[2].id, 4);
    EXPECT_EQ(rows[2].ora, "08");
}

// The reminders read the times alone: the same rows in the same order as the list, with the same
// minutes, and no label however long.
TEST_F(ReminderRows, TheTimesAreTheTherapiesRowsWithoutTheirLabels) {
    // hex() writes two characters for each byte, so the second label is a million characters long.
    // The other rows bring minutes that are no whole number ('trenta', 5.9) and an hour that is no
    // number ('sette'), which both reads have to treat alike.
    exec_sql(stored_file(),
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Ventolin', '07', 5);"
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES (hex(zeroblob(500000)), '21', 0);"
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Sera', '00', 'trenta');"
             "DELETE FROM tabella WHERE id = 1;"
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Mattina', '08', 5.9);"
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Notte', 'sette', 30)");
    const auto rows = opened.db->read_therapies();
    const auto times = opened.db->read_therapy_times();
    // An ASSERT, because the loop uses one index for both lists.
    ASSERT_EQ(times.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(times[i].id, rows[i].id) << i;
        EXPECT_EQ(times[i].ora, rows[i].ora) << i;
        EXPECT_EQ(times[i].minuti, rows[i].minuti) << i;
    }
    EXPECT_EQ(times[0].ora, "21");
    // After the deletion the rows are ids 2 to 5, so place 1 is the 'trenta' row: a minute that
    // cannot be read is empty, and the row still keeps its place in the list.
    EXPECT_EQ(times[1].minuti, std::nullopt);
    // An hour that is no number is passed on as written; judging it is left to the caller.
    EXPECT_EQ(times[3].ora, "sette");
    opened.db->close();
    EXPECT_TRUE(opened.db->read_therapy_times().empty());
}

// The column's numbering turns text and fractions into numbers when read as one; a minute is only
// what is stored as a whole number.
TEST_F(ReminderRows, AMinuteIsOnlyAWholeNumberAsStored) {
    struct Case {
        const char* stored;
        std::optional<std::int64_t> read;
    };
    // The column turns text into a number when that loses nothing, so '05' is stored as the whole
    // number 5, and 5.0 likewise. 'trenta' and the empty text stay text, 5.9 stays a fraction and
    // X'05' stays a blob; these read as no minute instead of as 0 or 5.
    const Case cases[] = {
        {"30", 30},
        {"'05'", 5},
        {"5.0", 5},
        {"'trenta'", std::nullopt},
        {"NULL", std::nullopt},
        {"5.9", std::nullopt},
        {"''", std::nullopt},
        {"X'05'", std::nullopt},
    };
    for (const auto& c : cases) {
        // The value is pasted in as an SQL literal, quotes included, so that each case reaches the
        // column with its own type. Emptying the table first makes rows[0] the row of this case.
        exec_sql(stored_file(), std::string("DELETE FROM tabella; INSERT INTO tabella (etichetta, "
                                            "ora, minuti) VALUES ('x', '09', ") +
                                    c.stored + ")");
        auto rows = opened.db->read_therapies();
        ASSERT_EQ(rows.size(), 1u) << c.stored;
        EXPECT_EQ(rows[0].minuti, c.read) << c.stored;
    }
}

TEST_F(ReminderRows, AClosedDatabaseReadsNothing) {
    // Rows are stored first, so the empty answers below come from the closed connection and not
    // from empty tables.
    exec_sql(stored_file(),
             "INSERT INTO test (settimane) VALUES ('1774000000');"
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('x', '07', 5)");
    opened.db->close();
    EXPECT_FALSE(opened.db->read_newest_test().has_value());
    EXPECT_TRUE(opened.db->read_therapies().empty());
}

}  // namespace
}  // namespace data_test
