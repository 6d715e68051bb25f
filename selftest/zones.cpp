#include "selftest/zones.h"

#include <vector>

namespace selftest {

const Zone& zone_for(int totale) {
    // By the least total of each zone, ascending; the last row whose least is reached applies.
    static const std::vector<Zone> zones = {
        {0, " Risultato: ZONA VERDE", "assets/zona_verde@3.jpg"},
        {1, " Risultato: ZONA GIALLA", "assets/zona_gialla@3.jpg"},
        {3, " Risultato: ZONA ROSSA", "assets/zona_rossa@3.jpg"},
    };
    const Zone* zone = &zones.front();
    for (const auto& z : zones)
        if (totale >= z.from) zone = &z;
    return *zone;
}

}  // namespace selftest
