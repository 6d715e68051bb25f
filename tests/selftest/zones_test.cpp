// The zone rule: the zone, its stored text and its picture for every total.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "selftest/zones.h"

namespace {

using namespace selftest;

TEST(Zones, EveryTotalFallsInItsZone) {
    // The leading space belongs to the stored text, and the comparison is exact, so losing it
    // would fail.
    const std::string verde = " Risultato: ZONA VERDE", gialla = " Risultato: ZONA GIALLA",
                      rossa = " Risultato: ZONA ROSSA";
    // Totals sit on both sides of each boundary: 0 is green, 1 and 2 yellow, 3 red. 2147483647,
    // the largest 32-bit int, shows that red has no upper end.
    const std::pair<int, std::string> cases[] = {{0, verde}, {1, gialla}, {2, gialla},
                                                 {3, rossa}, {4, rossa},  {5, rossa},
                                                 {6, rossa}, {99, rossa}, {2147483647, rossa}};
    for (const auto& [total, text] : cases) EXPECT_EQ(zone_for(total).text, text) << total;
    EXPECT_EQ(zone_for(0).image, "assets/zona_verde@3.jpg");
    EXPECT_EQ(zone_for(2).image, "assets/zona_gialla@3.jpg");
    EXPECT_EQ(zone_for(3).image, "assets/zona_rossa@3.jpg");
}

}  // namespace
