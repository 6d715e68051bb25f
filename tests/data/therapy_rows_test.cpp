// The therapy list's and the archive's statements: a therapy stored with any label exactly as
// given, deleted by its id alone, a failed write reported; the archive's rows in stored order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/database.h"
#include "data/faults.h"
#include "database_fixture.h"
#include "platform/core/storage_sync.h"
#include "test_files.h"

namespace data_test {
namespace {

class TherapyRows : public DatabaseDirs {
  protected:
    // Initialised after the DatabaseDirs base and before the test body, so each test starts with
    // the database already open.
    data::Database::Opened opened = open();
};

TEST_F(TherapyRows, ALabelIsStoredAndReadBackExactlyWhateverItHolds) {
    // Quotes, an SQL fragment, LIKE wildcards and a backslash, UTF-8 sequences of two, three and
    // four bytes at most, a long text and an empty one: none may be altered, cut or run as SQL.
    const std::vector<std::string> labels = {
        "L'inalatore",
        "Il \"nuovo\" spray",
        "x'); DROP TABLE tabella; --",
        "50% ; \\ _",
        "Caff\xC3\xA8 \xF0\x9F\x92\x8A",
        std::string(5000, 'a'),
        "",
    };
    for (const auto& label : labels) ASSERT_TRUE(opened.db->insert_therapy(label, "07", 5));
    auto rows = opened.db->read_therapies();
    // The size is asserted before the loop because rows[i] would otherwise read past the end if an
    // insert had been lost.
    ASSERT_EQ(rows.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(rows[i].etichetta, labels[i]);
        EXPECT_EQ(rows[i].ora, "07");
        EXPECT_EQ(rows[i].minuti, 5);
    }
    // Asked of the file directly, since the values read through the app would look the same
    // whichever way SQLite stored them.
    EXPECT_EQ(query(stored_file(), "SELECT typeof(ora), typeof(minuti) FROM tabella LIMIT 1"),
              (std::vector<std::string>{"text|integer"}));
}

TEST_F(TherapyRows, ADeleteTakesTheRowWithThatIdAlone) {
    for (const char* label : {"Uno", "Due", "Tre"})
        ASSERT_TRUE(opened.db->insert_therapy(label, "08", 0));
    const auto before = opened.db->read_therapies();
    // The id is taken from the list as read, not assumed. Removing the middle row shows that
    // neither its neighbours nor the order are affected.
    ASSERT_TRUE(opened.db->delete_therapy(before[1].id));
    auto rows = opened.db->read_therapies();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].etichetta, "Uno");
    EXPECT_EQ(rows[1].etichetta, "Tre");
    // A DELETE that matches no row still succeeds in SQLite, so true means that the statement ran,
    // not that a row went away.
    EXPECT_TRUE(opened.db->delete_therapy(999)) << "no such row: nothing to delete, no failure";
    EXPECT_EQ(opened.db->read_therapies().size(), 2u);
}

TEST_F(TherapyRows, AWriteOnAClosedDatabaseFailsAndSaysSoOnce) {
    opened.db->close();
    // Two writes are refused but only one fault can be taken afterwards: the first take returns it
    // and the second finds nothing.
    EXPECT_FALSE(opened.db->insert_therapy("Uno", "08", 0));
    EXPECT_FALSE(opened.db->delete_therapy(1));
    EXPECT_TRUE(opened.db->take_write_fault().has_value());
    EXPECT_FALSE(opened.db->take_write_fault().has_value());
}

TEST_F(TherapyRows, EveryCommitAsksForTheStorageToBeSynced) {
    // A statement on its own commits as a transaction does: both are durable writes.
    auto before = platform::storage_syncs_requested();
    ASSERT_TRUE(opened.db->insert_therapy("Mattina", "07", 5));
    // Only growth is checked, not an exact number, so a write may ask for more than one sync.
    EXPECT_GT(platform::storage_syncs_requested(), before);
    before = platform::storage_syncs_requested();
    ASSERT_TRUE(opened.db->store_test_result("01 03 2026", "ZONA VERDE", 1772435442));
    EXPECT_GT(platform::storage_syncs_requested(), before);
    // The count is taken again before the read, so the final equality covers both the read and the
    // refused insert: neither may ask for a sync.
    before = platform::storage_syncs_requested();
    const auto rows = opened.db->read_therapies();
    EXPECT_EQ(rows.size(), 1u);
    // A write the database refused asks for none.
    opened.db->close();
    EXPECT_FALSE(opened.db->insert_therapy("Sera", "20", 0));
    EXPECT_EQ(platform::storage_syncs_requested(), before);
}

TEST_F(TherapyRows, AStorageFailureAfterTheCommitIsAFailedWriteSaidOnce) {
    ASSERT_TRUE(opened.db->insert_therapy("Mattina", "07", 5));
    EXPECT_FALSE(opened.db->take_write_fault());
    // Reports a failure that came after the insert had already returned true, so the caller can
    // learn of it only through take_write_fault().
    opened.db->note_storage_failure();
    EXPECT_EQ(opened.db->take_write_fault(), data::cannot_store_fault());
    // A second failure with no successful write in between stays silent, even though the first
    // fault has already been taken.
    opened.db->note_storage_failure();
    EXPECT_FALSE(opened.db->take_write_fault());
}

TEST_F(TherapyRows, TheArchiveComesOldestFirstWithNullAsEmpty) {
    EXPECT_TRUE(opened.db->archive_rows_at(0, 100).empty());
    // Written through a separate connection while the app's stays open. The later date goes in
    // first, so sorting by date would swap the first two rows.
    exec_sql(stored_file(),
             "INSERT INTO archivio (data, zona) VALUES ('02 03 2026', ' Risultato: ZONA ROSSA');"
             "INSERT INTO archivio (data, zona) VALUES ('01 03 2026', ' Risultato: ZONA VERDE');"
             "INSERT INTO archivio (data, zona) VALUES (NULL, NULL)");
    auto rows = opened.db->archive_rows_at(0, 100);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].data, "02 03 2026") << "stored order, not date order";
    EXPECT_EQ(rows[1].zona, " Risultato: ZONA VERDE");
    // Both columns of the third row are NULL in the file and must reach the caller as empty
    // strings.
    EXPECT_EQ(rows[2].data, "");
    EXPECT_EQ(rows[2].zona, "");
}

}  // namespace
}  // namespace data_test
