// The console keeps the latest lines only, numbered from the start of the run.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/console.h"

namespace {

TEST(Console, KeepsTheLatestLinesAndCountsThemAll) {
    platform::Console console(false, 3);
    for (int i = 0; i < 10; ++i) console.print("riga " + std::to_string(i));
    EXPECT_EQ(console.printed(), 10u);
    // Numbering starts at 0, so with 10 lines printed and 3 held, the oldest one left is number 10
    // - 3 = 7.
    EXPECT_EQ(console.first_kept(), 7u);
    ASSERT_EQ(console.lines().size(), 3u);
    EXPECT_EQ(console.lines().front(), "riga 7");
    EXPECT_EQ(console.lines().back(), "riga 9");
}

TEST(Console, ALongRunKeepsNoMoreThanItsLimit) {
    // With no limit passed, kKept applies; printing three times as many makes old lines fall out
    // over and over.
    platform::Console console(false);
    for (size_t i = 0; i < 3 * platform::Console::kKept; ++i) console.print("Finito Main");
    EXPECT_EQ(console.lines().size(), platform::Console::kKept);
    EXPECT_EQ(console.printed(), 3 * platform::Console::kKept);
}

TEST(Console, AnOverlongLineIsCutAtACharactersEdge) {
    platform::Console console(false);
    console.print("ZONA " + std::string(3'000'000, ' '));
    // A two-byte letter straddling the limit is left out whole.
    console.print(std::string(platform::Console::kLongestLine - 1, 'a') + "\xc3\xa8" + "fine");
    console.print("ZONA letto");
    ASSERT_EQ(console.lines().size(), 3u);
    // The limit counts bytes of the line's own text; the 3 more are the ellipsis in UTF-8, added
    // after the cut.
    EXPECT_EQ(console.lines()[0].size(), platform::Console::kLongestLine + 3);
    EXPECT_EQ(console.lines()[0].substr(0, 5), "ZONA ");
    // The letter's first byte would just fit and its second would not, so the cut steps back to
    // kLongestLine - 1.
    EXPECT_EQ(console.lines()[1], std::string(platform::Console::kLongestLine - 1, 'a') + "\u2026");
    EXPECT_EQ(console.lines()[2], "ZONA letto");
}

}  // namespace
