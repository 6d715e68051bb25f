// The service key kept out of what the app prints: masked whole, in pieces with separators between
// them, wherever eight of its characters follow each other as the key has them, and where pieces of
// it in any order hold eight of its characters; ordinary text, and pieces too short, left as they
// are.

#include <gtest/gtest.h>

#include <string>

#include "pollen/key_mask.h"

namespace {

using pollen::mask_key;

const std::string kKey = "45fc6e993c590c519075d3a7b4e4479c";

struct Case {
    const char* name;
    std::string text;
    std::string shown;
};

TEST(KeyMask, EveryPieceOfEightOrMoreInTheKeysOrderIsMaskedAndNothingElse) {
    const Case cases[] = {
        // The key whole, where it stands.
        {"whole", kKey, "********"},
        {"whole in a locality", "Lombardia " + kKey, "Lombardia ********"},
        {"whole twice", kKey + "|" + kKey, "********|********"},
        {"whole between letters", "zz" + kKey + "zz", "zz********zz"},
        // In pieces: the separators between its characters are masked with them.
        {"grouped as an identifier", "45fc6e99-3c59-0c51-9075-d3a7b4e4479c", "********"},
        {"pairs with spaces", "id: 45 fc 6e 99 3c fine", "id: ******** fine"},
        {"pairs with colons", "45:fc:6e:99", "********"},
        {"many separators", "45 -- fc .. 6e __ 99", "********"},
        {"in quotes of JSON", "[\"45fc\",\"6e99\"]", "[\"********\"]"},
        // Any eight that follow each other in the key, from anywhere in it.
        {"eight from the middle", "3c590c51", "********"},
        {"eight at the end", "a: b4e4479c.", "a: ********."},
        {"eight in pieces from the middle", "x 3c-59-0c-51 y", "x ******** y"},
        {"two pieces joined", "45fc6e99d3a7b4e4", "********"},
        // Pieces too short, or not in the key's order: nothing of the key to guess from.
        {"seven", "45fc6e9", "45fc6e9"},
        {"seven in pieces", "45-fc-6e-9", "45-fc-6e-9"},
        // Pieces out of the key's order, once they hold eight of its characters.
        {"pieces out of order", "3c-e9-45fc", "********"},
        {"pieces out of order in a sentence", "codice 3c e9 45fc scaduto",
         "codice ******** scaduto"},
        {"two sevens from different places", "45fc6e9-75d3a7b", "********"},
        {"pieces run together", "b4e4d3a745fc", "********"},
        {"out of order, seven", "3c-e9-45f", "3c-e9-45f"},
        {"out of order, broken by a lone character", "3c-e9-x-45fc", "3c-e9-x-45fc"},
        {"out of order, broken by a lone key character", "3c-e9-7-45fc", "3c-e9-7-45fc"},
        {"eight reversed", "99e6cf54", "99e6cf54"},
        {"broken by a letter outside the key", "45fc6xe993c59", "45fc6xe993c59"},
        {"broken by a digit outside the order", "45fc1e993c59", "45fc1e993c59"},
        {"broken by a character beyond ASCII",
         "45fc\xC3\xA8"
         "6e99",
         "45fc\xC3\xA8"
         "6e99"},
        // Ordinary text: words of the key's letters, numbers, dates.
        {"words", "Località: Lombardia, Settimana: 2026-04-13",
         "Località: Lombardia, Settimana: 2026-04-13"},
        {"numbers", "[35.0,0.0,60.7,5,1,9,0,7,5]", "[35.0,0.0,60.7,5,1,9,0,7,5]"},
        {"hex words", "deadbeef cafe face bad", "deadbeef cafe face bad"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mask_key(c.text, kKey), c.shown) << c.name;
}

TEST(KeyMask, NoKeyMasksNothingAndAShortKeyIsMaskedWhole) {
    EXPECT_EQ(mask_key(kKey, ""), kKey);
    EXPECT_EQ(mask_key("x abc-d y abc", "abcd"), "x ******** y abc");
}

}  // namespace
