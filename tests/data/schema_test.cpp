// The declared tables: what the columns give back, and the shipped seed file the build makes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "data/database.h"
#include "data/embedded_sql.h"
#include "database_fixture.h"
#include "test_files.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace data_test {
namespace {

// A value written as text (as the app binds it) and what reading it back gives.
struct StoredFormCase {
    // Doubles as the suffix of the generated test name, so it has to be unique in the table and
    // made of letters, digits or underscores, as GoogleTest requires.
    const char* name;
    const char* table;
    const char* column;
    const char* written;
    // What typeof() reports for the stored value, so a case checks the storage class as well as
    // the text.
    const char* type_read;
    const char* value_read;

    friend void PrintTo(const StoredFormCase& c, std::ostream* out) { *out << c.name; }
};

// The text forms differ by column: "07" written to ora comes back as "07", while "05" written to
// minuti is turned into the number 5 and loses its zero. A change of a column's declared type
// shows up here.
const StoredFormCase kStoredFormCases[] = {
    {"HourKeepsLeadingZero", "tabella", "ora", "07", "text", "07"},
    {"MidnightHour", "tabella", "ora", "00", "text", "00"},
    {"MinuteBecomesNumber", "tabella", "minuti", "05", "integer", "5"},
    {"ZeroMinute", "tabella", "minuti", "00", "integer", "0"},
    {"LabelAsEntered", "tabella", "etichetta", "Ventolin, 2 spruzzi all'alba", "text",
     "Ventolin, 2 spruzzi all'alba"},
    {"TestMomentBecomesNumber", "test", "settimane", "1766467200", "integer", "1766467200"},
    {"ResultDate", "archivio", "data", "03 01 2026", "text", "03 01 2026"},
    {"ResultZone", "archivio", "zona", " Risultato: ZONA GIALLA", "text",
     " Risultato: ZONA GIALLA"},
};

class StoredFormTest : public DatabaseDirs, public testing::WithParamInterface<StoredFormCase> {};

TEST_P(StoredFormTest, ReadsBackInItsStoredForm) {
    open();
    const StoredFormCase& c = GetParam();
    // Table and column names cannot be bound as parameters, so they are joined into the SQL. The
    // value is bound as text, which means that any conversion to a number comes from the column's
    // declared type.
    query(stored_file(), std::string("INSERT INTO ") + c.table + " (" + c.column + ") VALUES (?1)",
          {c.written});

    // ElementsAre accepts exactly one row, so the table must hold nothing but the row just
    // inserted. For MinuteBecomesNumber that row is "integer|5".
    EXPECT_THAT(query(stored_file(), std::string("SELECT typeof(") + c.column + "), " + c.column +
                                         " FROM " + c.table),
                ElementsAre(std::string(c.type_read) + "|" + c.value_read));
}

INSTANTIATE_TEST_SUITE_P(Columns, StoredFormTest, testing::ValuesIn(kStoredFormCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SchemaTest, TherapyIdsAreAssignedOnInsertAndNeverReused) {
    TempDir tmp;
    const auto file = tmp.path() / "tabelle.sqlite";
    exec_sql(file, read_bytes(RESPIRELLO_SCHEMA_SQL));
    // Ids 1 and 2 are handed out, then 2, the highest, is deleted. A plain INTEGER PRIMARY KEY
    // would give 2 again to the next row; with AUTOINCREMENT the third insert gets 3.
    exec_sql(file,
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('a', '08', 0), ('b', '20', 30);"
             "DELETE FROM tabella WHERE id = 2;"
             "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('c', '09', 15);");

    EXPECT_THAT(query(file, "SELECT id, etichetta FROM tabella ORDER BY rowid"),
                ElementsAre("1|a", "3|c"));
}

TEST(ShippedSeedTest, HoldsExactlyTheFlagRowAndEmptyTables) {
    const std::string seed = RESPIRELLO_SEED_DATABASE;

    EXPECT_THAT(query(seed, "SELECT Id, zona FROM archivio2"), ElementsAre("1|nonletto"));
    // SQLite itself keeps sqlite_sequence to remember the highest id given out in each
    // AUTOINCREMENT table. With no rows in it, a fresh install starts counting from 1.
    for (const char* table : {"archivio", "test", "tabella", "sqlite_sequence"}) {
        EXPECT_THAT(query(seed, std::string("SELECT * FROM ") + table), IsEmpty()) << table;
    }
}

TEST(ShippedSeedTest, DeclaresExactlyTheSchemaScript) {
    TempDir tmp;
    const auto from_script = tmp.path() / "schema.sqlite";
    exec_sql(from_script, read_bytes(RESPIRELLO_SCHEMA_SQL));

    // The CREATE statements are compared as the text SQLite keeps, so a seed file built from an
    // older script differs even if only a column's declaration changed.
    EXPECT_EQ(declared_schema(RESPIRELLO_SEED_DATABASE), declared_schema(from_script));
}

TEST(ShippedSeedTest, InMemoryStandInIsBuiltFromTheCurrentScripts) {
    // These are byte-for-byte comparisons: editing either script without rebuilding the embedded
    // copy fails here.
    EXPECT_EQ(data::embedded_schema(), read_bytes(RESPIRELLO_SCHEMA_SQL));
    EXPECT_EQ(data::embedded_seed(), read_bytes(RESPIRELLO_SEED_SQL));
}

}  // namespace
}  // namespace data_test
