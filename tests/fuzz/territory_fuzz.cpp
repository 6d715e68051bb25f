// Fuzz harness for the geocoder's territory data: any bytes decode to nothing, saying why, or to
// polygons whose rings are closed and lie within their boxes; the band index answers every probe
// as a plain even-odd test of every edge does, and a geocoder over two provinces and the territory
// answers every position with a province it holds or none.
#include "platform/geo/province_data.h"
#include "platform/geo/reverse_geocoder.h"
#include "platform/geo/territory_data.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/platform/geo/plain_territory.h"

namespace {

using platform::geo::LatLon;
using platform::geo::Territory;

using geo_tests::plain_contains;

const platform::geo::ProvinceSet& two_provinces() {
    static const platform::geo::ProvinceSet set = *platform::geo::decode_provinces(
        R"({"type":"FeatureCollection","features":[)"
        R"({"type":"Feature","properties":{"province":"AA","region":"Alfa"},"geometry":)"
        R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1],[0,0]]]}},)"
        R"({"type":"Feature","properties":{"province":"BB","region":"Beta"},"geometry":)"
        R"({"type":"Polygon","coordinates":[[[3,0],[4,0],[4,1],[3,1],[3,0]]]}}]})");
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::geo::TerritoryLimits limits;
    limits.max_bytes = size_t{256} * 1024;
    limits.max_features = 16;
    limits.max_vertices = 20'000;
    auto t = platform::geo::decode_territory(fuzz::as_text(data, size), limits);
    if (!t) {
        FUZZ_CHECK(!t.error().empty());
        return 0;
    }
    size_t vertices = 0;
    FUZZ_CHECK(!t->polygons().empty());
    for (const auto& poly : t->polygons()) {
        FUZZ_CHECK(!poly.rings.empty());
        for (const auto& ring : poly.rings) {
            const auto& pts = ring.points;
            FUZZ_CHECK(pts.size() >= 4);
            FUZZ_CHECK(pts.front().lon == pts.back().lon && pts.front().lat == pts.back().lat);
            for (const auto& pt : pts) FUZZ_CHECK(ring.box.contains(pt.lon, pt.lat));
            vertices += pts.size();
        }
    }
    FUZZ_CHECK(vertices == t->vertices() && vertices <= limits.max_vertices);
    FUZZ_CHECK(t->band_entries() <= Territory::kMaxBandEntries);

    // The corners of the box, its middle, a few vertices and points beside them, the poles.
    std::vector<LatLon> probes{{90, 180}, {-90, -180}, {0, 0}, {0.5, 0.5}, {0.5, 2}};
    const auto box = t->box();
    probes.push_back({(box.min_lat + box.max_lat) / 2, (box.min_lon + box.max_lon) / 2});
    probes.push_back({box.min_lat, box.min_lon});
    probes.push_back({box.max_lat, box.max_lon});
    for (size_t i = 0; i < t->polygons().size() && i < 8; ++i) {
        const auto& p = t->polygons()[i].rings.front().points;
        for (size_t k = 0; k < p.size() && k < 4; ++k) {
            probes.push_back({p[k].lat, p[k].lon});
            probes.push_back({p[k].lat + 1e-3, p[k].lon - 1e-3});
        }
    }
    for (const auto& p : probes) FUZZ_CHECK(t->contains(p) == plain_contains(*t, p.lon, p.lat));

    const platform::geo::ReverseGeocoder geocoder(two_provinces(), std::move(*t), "Italia", "IT");
    for (const auto& p : probes) {
        const int i = geocoder.province_at(p);
        FUZZ_CHECK(i >= -1 && i < 2);
        FUZZ_CHECK(i < 0 || geocoder.territory()->contains(p));
        FUZZ_CHECK((i < 0) == geocoder.lookup(p).province.empty());
    }
    return 0;
}
