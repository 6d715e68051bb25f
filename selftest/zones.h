// The result zones: which zone a test's total falls in, the text the archive stores for it and
// its picture.
#pragma once

#include <string>

namespace selftest {

struct Zone {
    int from;           // the least total of the zone
    std::string text;   // as the archive stores it, with its leading space
    std::string image;  // the zone's picture, the same variant on every device
};

// The zone of a total (never negative; anything above the last row's least is in that row).
const Zone& zone_for(int totale);

}  // namespace selftest
