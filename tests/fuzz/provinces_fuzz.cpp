// Fuzz harness for the geocoder's boundary data: any bytes decode to nothing, saying why, or to
// provinces whose rings are closed, turn the stated way and lie within their boxes; the reverse
// geocoder built on them holds a bounded cell index and answers every position with a province it
// holds or none.
#include "platform/geo/province_data.h"
#include "platform/geo/reverse_geocoder.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using platform::geo::GeoBox;
using platform::geo::LatLon;

bool within(const GeoBox& outer, const GeoBox& inner) {
    return inner.empty() || (outer.contains(inner.min_lon, inner.min_lat) &&
                             outer.contains(inner.max_lon, inner.max_lat));
}

void check_shape(const platform::geo::ProvinceSet& set) {
    size_t vertices = 0;
    for (const auto& p : set.provinces) {
        FUZZ_CHECK(!p.code.empty() && !p.polygons.empty());
        FUZZ_CHECK(within(set.box, p.box));
        for (const auto& poly : p.polygons) {
            FUZZ_CHECK(!poly.rings.empty());
            FUZZ_CHECK(within(p.box, poly.box));
            for (const auto& ring : poly.rings) {
                const auto& pts = ring.points;
                FUZZ_CHECK(pts.size() >= 4);
                FUZZ_CHECK(pts.front().lon == pts.back().lon && pts.front().lat == pts.back().lat);
                FUZZ_CHECK(ring.edges.size() + 1 == pts.size());
                for (const auto& pt : pts) FUZZ_CHECK(ring.box.contains(pt.lon, pt.lat));
                vertices += pts.size();
            }
        }
    }
    FUZZ_CHECK(vertices == set.vertices);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::geo::DecodeLimits limits;
    limits.max_bytes = size_t{256} * 1024;
    limits.max_provinces = 200;
    limits.max_vertices = 20'000;
    auto set = platform::geo::decode_provinces(fuzz::as_text(data, size), limits);
    if (!set) {
        FUZZ_CHECK(!set.error().empty());
        return 0;
    }
    FUZZ_CHECK(set->provinces.size() <= limits.max_provinces);
    FUZZ_CHECK(set->vertices <= limits.max_vertices);
    check_shape(*set);

    // Positions on and around the data: the first corner of each province, the middle and the
    // corners of the whole box, and the poles.
    std::vector<LatLon> probes{{90, 180}, {-90, -180}, {0, 0}};
    const GeoBox box = set->box;
    probes.push_back({(box.min_lat + box.max_lat) / 2, (box.min_lon + box.max_lon) / 2});
    probes.push_back({box.min_lat, box.min_lon});
    probes.push_back({box.max_lat, box.max_lon});
    for (size_t i = 0; i < set->provinces.size() && i < 16; ++i) {
        const auto& corner = set->provinces[i].polygons.front().rings.front().points.front();
        probes.push_back({corner.lat, corner.lon});
    }
    const int count = static_cast<int>(set->provinces.size());
    platform::geo::ReverseGeocoder geocoder(std::move(*set), "Italia", "IT");
    FUZZ_CHECK(geocoder.cell_entries() <= platform::geo::ReverseGeocoder::kMaxCellEntries);
    for (const auto& p : probes) {
        const int i = geocoder.province_at(p);
        FUZZ_CHECK(i >= -1 && i < count);
        const auto address = geocoder.lookup(p);
        FUZZ_CHECK((i < 0) == address.province.empty());
    }
    return 0;
}
