// The region code table and its lookups: the table's own names exactly, the names a reverse
// geocoder gives (official, hyphenated, bilingual, in any case, with typographic apostrophes), and
// names of no region.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pollen/regioni.h"

namespace {

using pollen::regione_da_indirizzo;
using pollen::regione_esatta;
using pollen::regione_tollerante;

// Pins the region table and three lookups into it. The exact lookup accepts the table's own
// spelling alone, while the tolerant one also takes other case, spacing, dashes and apostrophes.
// Both return a pointer to the table's own entry, or null when nothing matches. The lookup for an
// address returns a name and a code instead, and has an answer even for a name outside the table.
TEST(Regioni, TwentyRegionsEachWithItsOwnThreeLetterCode) {
    std::set<std::string_view> names, codes;
    for (const auto& r : pollen::regioni()) {
        names.insert(r.nome);
        codes.insert(r.sigla);
        EXPECT_EQ(r.sigla.size(), 3u) << r.nome;
        // Every name of the table is found exactly, and tolerantly as itself.
        EXPECT_EQ(regione_esatta(r.nome), &r);
        // Compared by address: a second entry with the same name would find the first and fail, so
        // the 20 names counted below also mean 20 entries.
        EXPECT_EQ(regione_tollerante(r.nome), &r);
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(codes.size(), 20u);
    EXPECT_EQ(regione_esatta("Valle d'Aosta")->sigla, "VDA");
    EXPECT_EQ(regione_esatta("Trentino Alto Adige")->sigla, "TAA");
}

TEST(Regioni, TheExactLookupTakesOnlyTheTablesOwnSpelling) {
    for (const char* name : {"Emilia-Romagna", "lombardia", "Lombardia ", "Valle d\u2019Aosta",
                             "Trentino-Alto Adige/S\u00fcdtirol", ""})
        EXPECT_EQ(regione_esatta(name), nullptr) << name;
}

TEST(Regioni, TheNamesAGeocoderGivesFindTheirRegion) {
    struct Case {
        const char* given;
        const char* code;
    };
    const Case cases[] = {
        // The official forms of the boundary data.
        {"Emilia-Romagna", "EMR"},
        {"Friuli-Venezia Giulia", "FVG"},
        {"Trentino-Alto Adige/S\u00fcdtirol", "TAA"},
        {"Valle d'Aosta/Vall\u00e9e d'Aoste", "VDA"},
        // Case, spaces, dashes and apostrophes as others write them.
        {"LOMBARDIA", "LOM"},
        {"emilia romagna", "EMR"},
        {"  Friuli   Venezia-Giulia ", "FVG"},
        {"Friuli\u00a0Venezia\u00a0Giulia", "FVG"},
        {"Emilia\u2013Romagna", "EMR"},
        {"Valle d\u2019Aosta", "VDA"},
        {"Valle d\u02bcAosta", "VDA"},
        {"Valle d' Aosta", "VDA"},
        {"Trentino - Alto Adige", "TAA"},
        {"Trentino-Alto Adige / S\u00fcdtirol", "TAA"},
        {"Sicilia", "SIC"},
    };
    for (const auto& c : cases) {
        const auto* r = regione_tollerante(c.given);
        // Ends the test on no match, since the next line reads through the pointer.
        ASSERT_NE(r, nullptr) << c.given;
        EXPECT_EQ(r->sigla, c.code) << c.given;
    }
}

// A name must match whole, with its word breaks in place: part of a name, a name given twice, a
// hyphen moved by one letter or malformed UTF-8 finds nothing. The French name of Valle d'Aosta is
// accepted after the slash but not alone.
TEST(Regioni, NamesOfNoRegionMatchNothing) {
    for (const char* name :
         {"", " ", "/", "-", "Lombardy", "Emilia", "Romagna", "Trentino", "Aosta", "Valle",
          "Südtirol", "Lazio Lazio", "Ile-de-France", "Zürich", "Vall\u00e9e d'Aoste",
          "Emili-aRomagna", "Valled'Aosta", "\xff\xfe", "Lombardia\xc3"})
        EXPECT_EQ(regione_tollerante(name), nullptr) << name;
    EXPECT_EQ(regione_tollerante(std::string(5000, 'a')), nullptr);
    // Spaces around a name are otherwise ignored, so it is the length, 209 characters, that
    // refuses this one.
    EXPECT_EQ(regione_tollerante("Lombardia" + std::string(200, ' ')), nullptr);
}

TEST(Regioni, TheLocatorTakesTheTablesNameAndCodeOrAnEmptyCode) {
    auto a = regione_da_indirizzo("Emilia-Romagna");
    EXPECT_EQ(a.regione_scelta, "Emilia Romagna");
    EXPECT_EQ(a.sigla_regione, "EMR");
    auto b = regione_da_indirizzo("Valle d'Aosta/Vall\u00e9e d'Aoste");
    EXPECT_EQ(b.regione_scelta, "Valle d'Aosta");
    EXPECT_EQ(b.sigla_regione, "VDA");
    // An unmatched name is kept as given, and the empty code tells that it is not in the table.
    auto c = regione_da_indirizzo("Bayern");
    EXPECT_EQ(c.regione_scelta, "Bayern");
    EXPECT_EQ(c.sigla_regione, "");
}

}  // namespace
