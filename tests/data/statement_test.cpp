// The prepared-statement helper every statement of the app goes through.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "data/connection.h"
#include "data/statement.h"

using data::Statement;

namespace data_test {
namespace {

class StatementTest : public testing::Test {
  protected:
    // Members are initialised before the constructor's body runs, so db is already open here
    // although it is declared further down.
    StatementTest() { data::run_script(db.get(), "CREATE TABLE righe (t TEXT, n INTEGER)"); }

    // Each test gets its own in-memory database, which vanishes with the connection; no rows carry
    // over between tests.
    data::Connection db = data::open_memory_connection();
};

// Texts that break careless handling: empty, with quotes, one that would end the statement if
// pasted into SQL, with a zero byte inside, with multi-byte letters, and very long. The explicit
// length 8 keeps "con", the zero byte and "zero"; without it the string would stop after "con".
const std::string kTexts[] = {
    "",          "l'etichetta dell'utente", "'); DROP TABLE righe; --", std::string("con\0zero", 8),
    "più è già", std::string(100000, 'x'),
};

TEST_F(StatementTest, TextRoundTripsExactly) {
    for (const std::string& text : kTexts) {
        Statement insert(db.get(), "INSERT INTO righe (t) VALUES (?1)");
        insert.bind_all(text);
        EXPECT_EQ(insert.run(), SQLITE_DONE);
        // last_insert_rowid() belongs to the connection, so the select must use the same handle as
        // the insert to find the row just written.
        Statement select(db.get(),
                         "SELECT t, t IS NULL FROM righe WHERE rowid = last_insert_rowid()");
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.text(0), text);
        // text() gives "" for NULL as well, so comparing the text alone could not tell an empty
        // label from a missing one.
        EXPECT_EQ(select.integer(1), 0) << "stored as NULL";
    }
}

TEST_F(StatementTest, EmptyViewBindsEmptyTextNotNull) {
    Statement select(db.get(), "SELECT typeof(?1)");
    // A default string_view has a null data pointer, and sqlite3_bind_text binds NULL when given
    // one. The expected "text" shows that the helper must handle this case itself.
    select.bind(1, std::string_view{});
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.text(0), "text");
}

TEST_F(StatementTest, IntegersRoundTripAtTheLimits) {
    // Both ends of the 64-bit range are included because a value passed through a 32-bit int on
    // the way in or out would be cut.
    for (std::int64_t value : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1},
                               std::int64_t{0}, std::numeric_limits<std::int64_t>::max()}) {
        Statement select(db.get(), "SELECT ?1");
        select.bind(1, value);
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.integer(0), value);
    }
}

TEST_F(StatementTest, BindAllNumbersParametersInOrder) {
    Statement select(db.get(), "SELECT ?1 || '|' || ?2 || '|' || ?3");
    // Mixes a C string, an int and a std::string in one call. The || operator turns the 2 into
    // text, so a swapped or shifted parameter would show in the joined result.
    select.bind_all("uno", 2, std::string("tre"));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.text(0), "uno|2|tre");
}

TEST_F(StatementTest, NullReadsAsEmptyTextAndZero) {
    Statement select(db.get(), "SELECT ?1");
    select.bind_null(1);
    ASSERT_TRUE(select.step());
    EXPECT_TRUE(select.is_null(0));
    EXPECT_EQ(select.text(0), "");
    EXPECT_EQ(select.integer(0), 0);
}

TEST_F(StatementTest, StatementThatCannotBePreparedDoesNothing) {
    // The two ways to fail: a real connection without the table, and no connection.
    for (sqlite3* handle : {db.get(), static_cast<sqlite3*>(nullptr)}) {
        Statement broken(handle, "INSERT INTO mancante VALUES (?1)");
        EXPECT_FALSE(broken.prepared());
        // Binding must be harmless and still chain, so callers can write the whole sequence and
        // check only the final result.
        broken.bind_all("x", 1).bind_null(3);
        EXPECT_FALSE(broken.step());
        EXPECT_NE(broken.run(), SQLITE_DONE);
        EXPECT_EQ(broken.text(0), "");
    }
}

TEST_F(StatementTest, ScriptStopsAtTheFirstFailingStatement) {
    // The first insert stays, since nothing rolls it back, and the third is never reached.
    EXPECT_NE(data::run_script(db.get(),
                               "INSERT INTO righe (n) VALUES (1);"
                               "INSERT INTO mancante VALUES (2);"
                               "INSERT INTO righe (n) VALUES (3);"),
              SQLITE_OK);
    // What follows the last semicolon is only a comment, which holds no statement and must not
    // count as an error.
    EXPECT_EQ(data::run_script(db.get(), "INSERT INTO righe (n) VALUES (4); -- fine\n"), SQLITE_OK);

    Statement select(db.get(), "SELECT group_concat(n) FROM righe");
    ASSERT_TRUE(select.step());
    // Row 1 comes from the failed script and 4 from the good one; a 3 here would mean that the
    // script went on after the error.
    EXPECT_EQ(select.text(0), "1,4");
}

}  // namespace
}  // namespace data_test
