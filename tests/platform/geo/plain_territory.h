// Whether a territory holds a point, by the even-odd rule over each polygon's rings and every
// edge, with no index: what the territory's band index must agree with.
#pragma once

#include <cstddef>

#include "platform/geo/territory_data.h"

namespace geo_tests {

inline bool plain_contains(const platform::geo::Territory& t, double lon, double lat) {
    for (const auto& poly : t.polygons()) {
        bool in = false;
        for (const auto& ring : poly.rings) {
            const auto& p = ring.points;
            for (size_t k = 0; k + 1 < p.size(); ++k)
                if ((p[k].lat > lat) != (p[k + 1].lat > lat) &&
                    lon < p[k].lon + (lat - p[k].lat) * (p[k + 1].lon - p[k].lon) /
                                         (p[k + 1].lat - p[k].lat))
                    in = !in;
        }
        if (in) return true;
    }
    return false;
}

}  // namespace geo_tests
