// Writing the shipped database file from SQL scripts, as the build's seed tool does.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "data/seed_file.h"
#include "test_files.h"

using testing::ElementsAre;

namespace data_test {
namespace {

// One pair of scripts that must be refused as a whole.
struct BrokenScriptCase {
    const char* name;
    // Null means the real schema script is used, so that the case fails because of its seed alone.
    const char* schema;
    const char* seed;

    friend void PrintTo(const BrokenScriptCase& c, std::ostream* out) { *out << c.name; }
};

// The first two cases fail while SQL is being run, one in the schema and one in the seed. The
// third is valid SQL with an empty seed, so its refusal has to come from noticing that the table
// tabella is absent.
const BrokenScriptCase kBrokenScriptCases[] = {
    {"SchemaSyntax", "CREATE TABEL archivio2 (Id INTEGER PRIMARY KEY, zona TEXT);", ""},
    {"SeedIntoMissingTable", nullptr, "INSERT INTO mancante VALUES (1);"},
    {"SchemaWithoutTherapies",
     "CREATE TABLE archivio2 (Id INTEGER PRIMARY KEY, zona TEXT);"
     "CREATE TABLE archivio (data TEXT, zona TEXT);"
     "CREATE TABLE test (id INTEGER PRIMARY KEY AUTOINCREMENT, settimane INTEGER);",
     ""},
};

class BrokenScriptTest : public testing::TestWithParam<BrokenScriptCase> {};

TEST_P(BrokenScriptTest, LeavesThePreviousFileUntouched) {
    TempDir tmp;
    const auto target = tmp.path() / "memo2.sqlite";
    // Plain bytes, not a database: whatever is written to the target, even a valid empty database,
    // would change them.
    write_bytes(target, "precedente");
    const BrokenScriptCase& c = GetParam();
    // The null check comes first because building a std::string from a null pointer is undefined.
    const std::string schema = c.schema != nullptr ? c.schema : read_bytes(RESPIRELLO_SCHEMA_SQL);

    EXPECT_FALSE(data::write_seed_database(target, schema, c.seed).ok());

    EXPECT_EQ(read_bytes(target), "precedente");
    // Listing the folder also catches a half-built temporary file or a journal left next to the
    // target.
    EXPECT_THAT(entries(tmp.path()), ElementsAre("memo2.sqlite"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, BrokenScriptTest, testing::ValuesIn(kBrokenScriptCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SeedFileTest, ReplacesThePreviousFileWithTheScriptsContent) {
    TempDir tmp;
    const auto target = tmp.path() / "memo2.sqlite";
    // The old content is no SQLite file, so the scripts cannot simply be run on top of it; the new
    // database has to take its place.
    write_bytes(target, "precedente");

    const auto written = data::write_seed_database(target, read_bytes(RESPIRELLO_SCHEMA_SQL),
                                                   "INSERT INTO archivio2 VALUES (1, 'nonletto');"
                                                   "INSERT INTO tabella (etichetta, ora, minuti) "
                                                   "VALUES ('esempio', '07', 30);");
    // The error text is printed only when the check fails, and tells which step refused the
    // scripts.
    EXPECT_TRUE(written.ok()) << written.error();

    // Reading back through the helper's own connection shows that the rows are in the file on
    // disk, not just visible to the code that wrote them.
    EXPECT_THAT(query(target, "SELECT zona FROM archivio2"), ElementsAre("nonletto"));
    EXPECT_THAT(query(target, "SELECT etichetta, ora, minuti FROM tabella"),
                ElementsAre("esempio|07|30"));
    // After a success too, the target must be the only name left in the folder.
    EXPECT_THAT(entries(tmp.path()), ElementsAre("memo2.sqlite"));
}

}  // namespace
}  // namespace data_test
