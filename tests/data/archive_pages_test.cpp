// The archive read page by page: whatever order the rows are asked for in (down the list, up it,
// jumping about), each place gives the row stored there, rowids with gaps included; walking the
// list reads each page once; rows gone since the count read as none instead of as the wrong row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/archive_pages.h"
#include "data/database.h"
#include "database_fixture.h"
#include "test_files.h"

namespace data_test {
namespace {

using data::ArchivePages;

// The date stored at a place.
std::string date_at(size_t place) {
    std::string date = "r";
    date.append(std::to_string(place));
    return date;
}

class ArchivePagesTest : public DatabaseDirs {
  protected:
    // `count` rows whose date names their place ("r0", "r1", ...), with a gap in the rowids every
    // seventh row (a row stored and deleted), so no page can be found by rowid arithmetic.
    void store(size_t count) {
        std::string sql = "BEGIN;";
        for (size_t i = 0; i < count; ++i) {
            sql.append("INSERT INTO archivio (data, zona) VALUES ('")
                .append(date_at(i))
                .append("', 'z');");
            if (i % 7 == 3) sql += "INSERT INTO archivio (data) VALUES ('gone');";
        }
        sql += "DELETE FROM archivio WHERE data = 'gone'; COMMIT;";
        exec_sql(stored_file(), sql);
    }

    data::Database::Opened opened = open();
};

struct Walk {
    const char* name;
    size_t rows;
    std::vector<size_t> order;  // places asked for, in turn
};

std::vector<size_t> down(size_t n) {
    std::vector<size_t> v;
    for (size_t i = 0; i < n; ++i) v.push_back(i);
    return v;
}
std::vector<size_t> up(size_t n) {
    std::vector<size_t> v;
    for (size_t i = n; i-- > 0;) v.push_back(i);
    return v;
}

TEST_F(ArchivePagesTest, EveryPlaceGivesTheRowStoredThereInAnyOrder) {
    const size_t n = 3 * ArchivePages::kPageRows * ArchivePages::kKeptPages + 5;
    store(n);
    const std::vector<Walk> walks = {
        {"down the list", n, down(n)},
        {"up from the end", n, up(n)},
        {"jumping about", n, {n - 1, 0, n / 2, n / 2 - 1, 33, 31, 32, 200, 5, n - 40, n - 1, 64}},
        {"down, then back up over the pages let go", n,
         [&] {
             auto v = down(n);
             auto u = up(n);
             v.insert(v.end(), u.begin(), u.end());
             return v;
         }()},
    };
    for (const auto& walk : walks) {
        ArchivePages pages(opened.db.get());
        ASSERT_EQ(pages.size(), n) << walk.name;
        for (size_t i : walk.order) {
            const data::ArchiveRow* row = pages.at(i);
            ASSERT_NE(row, nullptr) << walk.name << ", place " << i;
            EXPECT_EQ(row->data, date_at(i)) << walk.name << ", place " << i;
        }
        EXPECT_EQ(pages.at(n), nullptr) << walk.name << ": past the end";
    }
}

TEST_F(ArchivePagesTest, WalkingTheListReadsEachPageOnceAndTheWindowNoMore) {
    const size_t n = 10 * ArchivePages::kPageRows;
    store(n);
    ArchivePages pages(opened.db.get());
    EXPECT_EQ(pages.pages_read(), 0u) << "counting reads no rows";
    // A window of nine rows moving down seven places at a time, asked for again each time.
    for (size_t top = 0; top + 9 <= n; top += 7)
        for (size_t i = top; i < top + 9; ++i) ASSERT_NE(pages.at(i), nullptr);
    EXPECT_EQ(pages.pages_read(), 10u);
    for (int again = 0; again < 3; ++again)
        for (size_t i = n - 9; i < n; ++i) ASSERT_NE(pages.at(i), nullptr);
    EXPECT_EQ(pages.pages_read(), 10u) << "the kept page is read once";
}

TEST_F(ArchivePagesTest, RowsGoneSinceTheCountReadAsNone) {
    store(2 * ArchivePages::kPageRows);
    ArchivePages pages(opened.db.get());
    ASSERT_EQ(pages.size(), 2 * ArchivePages::kPageRows);
    exec_sql(stored_file(), "DELETE FROM archivio WHERE rowid > 40");
    EXPECT_EQ(pages.at(0)->data, "r0");
    const size_t last = 2 * ArchivePages::kPageRows - 1;
    EXPECT_EQ(pages.at(last), nullptr);
    EXPECT_NE(pages.at(33), nullptr);
}

TEST_F(ArchivePagesTest, AnEmptyArchiveOrNoDatabaseHasNoRows) {
    ArchivePages none(nullptr);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.at(0), nullptr);
    ArchivePages empty(opened.db.get());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.at(0), nullptr);
    opened.db->close();
    EXPECT_EQ(ArchivePages(opened.db.get()).size(), 0u) << "a closed database counts none";
}

}  // namespace
}  // namespace data_test
