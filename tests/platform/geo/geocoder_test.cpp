// The reverse geocoder on the shipped boundaries and territory: a place in each region, the islands
// and the territorial waters (the nearest province's region), the open sea, places abroad and the
// enclaves of other states, points on borders, the cell index and the nearest-province search
// against plain scans; and on files of provinces spanning the globe, whose cell index stays bounded
// and still finds what a scan finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "geo_fixture.h"

namespace geo_test {
namespace {

using platform::geo::Address;
using platform::geo::EdgeKind;
using platform::geo::LatLon;
using platform::geo::ReverseGeocoder;

struct Place {
    const char* name;
    LatLon where;
    const char* region;  // "" for none
};

const Place kInRegions[] = {
    {"L'Aquila", {42.3498, 13.3995}, "Abruzzo"},
    {"Potenza", {40.6404, 15.8056}, "Basilicata"},
    {"Catanzaro", {38.9098, 16.5877}, "Calabria"},
    {"Benevento", {41.1298, 14.7826}, "Campania"},
    {"Bologna", {44.4949, 11.3426}, "Emilia-Romagna"},
    {"Udine", {46.0711, 13.2346}, "Friuli-Venezia Giulia"},
    {"Roma", {41.9028, 12.4964}, "Lazio"},
    {"above Genova", {44.4500, 8.9500}, "Liguria"},
    {"Milano", {45.4642, 9.1900}, "Lombardia"},
    {"Macerata", {43.2984, 13.4535}, "Marche"},
    {"Campobasso", {41.5603, 14.6627}, "Molise"},
    {"Torino", {45.0703, 7.6869}, "Piemonte"},
    {"Foggia", {41.4622, 15.5446}, "Puglia"},
    {"central Sardinia", {40.0000, 9.0000}, "Sardegna"},
    {"Enna", {37.5670, 14.2795}, "Sicilia"},
    {"Firenze", {43.7696, 11.2558}, "Toscana"},
    {"Bolzano", {46.4983, 11.3548}, "Trentino-Alto Adige/Südtirol"},
    {"Perugia", {43.1107, 12.3908}, "Umbria"},
    {"Aosta", {45.7370, 7.3201}, "Valle d'Aosta/Vallée d'Aoste"},
    {"Padova", {45.4064, 11.8768}, "Veneto"},
};

TEST(Geocoder, APlaceInEachOfTheTwentyRegionsGetsItsRegionAsTheDataNamesIt) {
    std::set<std::string> seen;
    for (const auto& p : kInRegions) {
        Address a = italy().lookup(p.where);
        EXPECT_EQ(a.region, p.region) << p.name;
        EXPECT_FALSE(a.province.empty()) << p.name;
        EXPECT_EQ(a.country, "Italia") << p.name;
        EXPECT_EQ(a.country_code, "IT") << p.name;
        seen.insert(a.region);
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(italy().lookup({45.4642, 9.19}).province, "MI");
}

TEST(Geocoder, TheSeaAbroadAndTheEnclavesOfOtherStatesHaveNoRegion) {
    const Place outside[] = {
        {"Tyrrhenian Sea", {39.5, 12.0}, ""},
        {"Adriatic Sea", {43.0, 15.5}, ""},
        {"Zurich", {47.3769, 8.5417}, ""},
        {"Paris", {48.8566, 2.3522}, ""},
        {"Ljubljana", {46.0569, 14.5058}, ""},
        {"Cupertino", {37.331692, -122.030456}, ""},
        {"Vatican City, a hole in Rome's province", {41.9033, 12.4534}, ""},
        {"San Marino", {43.9356, 12.4473}, ""},
    };
    for (const auto& p : outside) {
        Address a = italy().lookup(p.where);
        EXPECT_FALSE(a.has_region()) << p.name << " gave " << a.region;
        EXPECT_TRUE(a.province.empty()) << p.name;
        EXPECT_TRUE(a.country.empty()) << p.name;
    }
}

TEST(Geocoder, PositionsThatAreNotOnTheGlobeHaveNoAddress) {
    for (LatLon p : {LatLon{NAN, 9}, LatLon{45, INFINITY}, LatLon{91, 9}, LatLon{45, -181}})
        EXPECT_FALSE(italy().lookup(p).has_region());
}

TEST(Geocoder, AShoreJustOutsideTheDrawnCoastCountsForTheNearestProvince) {
    // Rimini's beach, a few hundred metres seaward of the simplified coastline.
    const auto& set = italy().provinces();
    int rn = -1;
    for (size_t i = 0; i < set.provinces.size(); ++i)
        if (set.provinces[i].code == "RN") rn = static_cast<int>(i);
    ASSERT_GE(rn, 0);
    // The first coast edge of Rimini's outer ring, moved 300 m out along its outward normal.
    const auto& ring = set.provinces[static_cast<size_t>(rn)].polygons.front().rings.front();
    size_t e = 0;
    // East of 12.55 the outline is the Adriatic coast, not San Marino's border.
    while (e < ring.edges.size() && (ring.edges[e] != EdgeKind::Outline ||
                                     ring.points[e].lon < 12.55 || ring.points[e + 1].lon < 12.55))
        ++e;
    ASSERT_LT(e, ring.edges.size());
    const auto& a = ring.points[e];
    const auto& b = ring.points[e + 1];
    const double mid_lon = (a.lon + b.lon) / 2, mid_lat = (a.lat + b.lat) / 2;
    const double kx = std::cos(mid_lat * M_PI / 180);
    double nx = (b.lat - a.lat), ny = -(b.lon - a.lon) * kx;  // right of a counter-clockwise edge
    const double len = std::hypot(nx, ny);
    auto at = [&](double km) {
        return LatLon{mid_lat + ny / len * km / 110.574, mid_lon + nx / len * km / (111.32 * kx)};
    };
    // Italy's territorial waters reach 12 nautical miles (22 km) out: all of them count for the
    // nearest province, the sea beyond them for none.
    EXPECT_EQ(italy().lookup(at(0.3)).region, "Emilia-Romagna");
    EXPECT_EQ(italy().lookup(at(3.0)).region, "Emilia-Romagna");
    EXPECT_EQ(italy().lookup(at(15.0)).province, "RN");
    EXPECT_FALSE(italy().lookup(at(40.0)).has_region());
}

// The places checked inside and outside the territory where its data was made: the islands the
// province boundaries leave in the sea (4 to 37 km from the nearest vertex) get the region of the
// nearest province; Vatican City and San Marino, which Rome's and Rimini's coarse outlines cover
// or touch, lie outside, as do the neighbours across the borders and the sea beyond the
// territorial waters.
TEST(Geocoder, TheTerritoryDecidesWhatLiesInItalyAndTheNearestProvinceGivesTheRegion) {
    struct Case {
        const char* name;
        LatLon where;
        const char* province;  // "" for outside Italy
        const char* region;
    };
    const Case cases[] = {
        {"Capri", {40.5507, 14.2426}, "NA", "Campania"},
        {"Anacapri", {40.5560, 14.2150}, "NA", "Campania"},
        {"Procida", {40.7600, 14.0230}, "NA", "Campania"},
        {"Ponza", {40.8950, 12.9650}, "LT", "Lazio"},
        {"Panarea", {38.6370, 15.0640}, "ME", "Sicilia"},
        {"Levanzo", {37.9950, 12.3400}, "TP", "Sicilia"},
        {"Burano", {45.4853, 12.4170}, "VE", "Veneto"},
        {"Murano", {45.4580, 12.3530}, "VE", "Veneto"},
        {"the Lido of Venice", {45.4100, 12.3650}, "VE", "Veneto"},
        {"San Domino, Tremiti", {42.1150, 15.4900}, "FG", "Puglia"},
        {"San Nicola, Tremiti", {42.1220, 15.5100}, "FG", "Puglia"},
        {"Giannutri", {42.2520, 11.1000}, "GR", "Toscana"},
        {"Gorgona", {43.4300, 9.9050}, "LI", "Toscana"},
        {"Lampedusa", {35.5030, 12.6050}, "AG", "Sicilia"},
        {"Pantelleria", {36.8330, 11.9430}, "TP", "Sicilia"},
        {"Milano", {45.4642, 9.1900}, "MI", "Lombardia"},
        {"Roma", {41.9028, 12.4964}, "RM", "Lazio"},
        {"St Peter's Square, inside Rome's drawn outline", {41.9022, 12.4539}, "", ""},
        {"the Vatican Gardens", {41.9040, 12.4500}, "", ""},
        {"San Marino, the city", {43.9356, 12.4473}, "", ""},
        {"Serravalle, San Marino, within a kilometre of Rimini's outline",
         {43.9683, 12.4810},
         "",
         ""},
        {"Valletta, Malta", {35.8989, 14.5146}, "", ""},
        {"Bastia, Corsica", {42.7027, 9.4500}, "", ""},
        {"Lugano", {46.0037, 8.9511}, "", ""},
        {"Nice", {43.7102, 7.2620}, "", ""},
        {"Koper", {45.5481, 13.7302}, "", ""},
        {"the open Tyrrhenian sea", {39.5000, 12.0000}, "", ""},
        {"the open Adriatic sea", {43.0000, 15.5000}, "", ""},
        {"the Ionian sea off Calabria, beyond the territorial waters", {38.5000, 17.3000}, "", ""},
    };
    for (const auto& c : cases) {
        const Address a = italy().lookup(c.where);
        EXPECT_EQ(a.province, c.province) << c.name;
        EXPECT_EQ(a.region, c.region) << c.name;
        EXPECT_EQ(a.country, *c.province ? "Italia" : "") << c.name;
        EXPECT_EQ(a.country_code, *c.province ? "IT" : "") << c.name;
        EXPECT_EQ(italy().territory()->contains(c.where), *c.province != 0) << c.name;
    }
}

TEST(Geocoder, APointOnARegionBorderBelongsToOneOfTheTwoRegions) {
    const auto& set = italy().provinces();
    int checked = 0;
    for (const auto& prov : set.provinces) {
        for (const auto& poly : prov.polygons) {
            const auto& ring = poly.rings.front();
            for (size_t e = 0; e < ring.edges.size() && checked < 40; e += 7) {
                if (ring.edges[e] != EdgeKind::RegionBorder) continue;
                const auto& a = ring.points[e];
                const auto& b = ring.points[e + 1];
                // The two sides, a hair away from the edge.
                const double nx = b.lat - a.lat, ny = -(b.lon - a.lon);
                const double len = std::hypot(nx, ny);
                const LatLon mid{(a.lat + b.lat) / 2, (a.lon + b.lon) / 2};
                const LatLon left{mid.lat - ny / len * 1e-5, mid.lon - nx / len * 1e-5};
                const LatLon right{mid.lat + ny / len * 1e-5, mid.lon + nx / len * 1e-5};
                const std::string inner = italy().lookup(left).region;
                const std::string outer = italy().lookup(right).region;
                ASSERT_EQ(inner, prov.region) << prov.code;
                ASSERT_NE(outer, inner) << prov.code;
                ASSERT_FALSE(outer.empty()) << prov.code;
                for (LatLon on : {mid, LatLon{a.lat, a.lon}}) {
                    const std::string got = italy().lookup(on).region;
                    EXPECT_TRUE(got == inner || got == outer)
                        << prov.code << " border at " << on.lat << "," << on.lon << " gave " << got;
                }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 40);
}

// A plain test of every ring of every province, with no index but the rings' own boxes.
int scan(const platform::geo::ProvinceSet& set, double lon, double lat) {
    for (size_t i = 0; i < set.provinces.size(); ++i) {
        for (const auto& poly : set.provinces[i].polygons) {
            int crossings = 0;
            for (const auto& ring : poly.rings) {
                if (!ring.box.contains(lon, lat)) continue;
                const auto& p = ring.points;
                for (size_t k = 0; k + 1 < p.size(); ++k) {
                    const auto &u = p[k], &v = p[k + 1];
                    if ((u.lat > lat) != (v.lat > lat) &&
                        lon < u.lon + (lat - u.lat) * (v.lon - u.lon) / (v.lat - u.lat))
                        ++crossings;
                }
            }
            if (crossings % 2) return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(Geocoder, TheCellIndexFindsWhatAPlainScanOfEveryProvinceFinds) {
    const auto& set = italy().provinces();
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> lon(set.box.min_lon, set.box.max_lon);
    std::uniform_real_distribution<double> lat(set.box.min_lat, set.box.max_lat);
    int inside = 0;
    for (int i = 0; i < 3000; ++i) {
        const double x = lon(rng), y = lat(rng);
        const int want = scan(set, x, y);
        // The sea, where the nearest province may answer, and what the coarse outlines cover
        // beyond the territory (abroad, the Vatican), where none does.
        if (want < 0 || !italy().territory()->contains({y, x})) continue;
        ++inside;
        EXPECT_EQ(italy().province_at({y, x}), want) << y << "," << x;
    }
    EXPECT_GT(inside, 500);
}

// The squared distance in km² from a position to a province's outline (every ring), by a plain
// scan of its edges.
double outline_distance2(const platform::geo::Province& p, double lon, double lat) {
    const double kx = 111.320 * std::cos(lat * M_PI / 180), ky = 110.574;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& poly : p.polygons)
        for (const auto& ring : poly.rings)
            for (size_t k = 0; k + 1 < ring.points.size(); ++k) {
                const auto &u = ring.points[k], &v = ring.points[k + 1];
                const double ax = (u.lon - lon) * kx, ay = (u.lat - lat) * ky;
                const double dx = (v.lon - u.lon) * kx, dy = (v.lat - u.lat) * ky;
                const double len2 = dx * dx + dy * dy;
                const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
                const double px = ax + t * dx, py = ay + t * dy;
                best = std::min(best, px * px + py * py);
            }
    return best;
}

// Whether the geocoder's answer for a position no province holds is a province at the least
// distance a scan of every outline finds (provinces sharing a coast vertex tie), or none when
// that distance is beyond the search's reach.
::testing::AssertionResult nearest_as_a_scan_finds(const ReverseGeocoder& geocoder, double lon,
                                                   double lat) {
    const auto& set = geocoder.provinces();
    double least = std::numeric_limits<double>::infinity();
    for (const auto& p : set.provinces) least = std::min(least, outline_distance2(p, lon, lat));
    const int got = geocoder.province_at({lat, lon});
    const double farthest = ReverseGeocoder::kMaxNearestKm * ReverseGeocoder::kMaxNearestKm;
    if (least >= farthest * (1 + 1e-12)) {
        if (got < 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "province " << got << " at " << lat << "," << lon
                                             << ", farther than the search reaches";
    }
    if (got < 0)
        return ::testing::AssertionFailure()
               << "no province at " << lat << "," << lon << "; the nearest lies "
               << std::sqrt(least) << " km away";
    const double d = outline_distance2(set.provinces[static_cast<size_t>(got)], lon, lat);
    if (d <= least * (1 + 1e-12)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << lat << "," << lon << " province " << got << " lies " << std::sqrt(d)
           << " km away, the nearest " << std::sqrt(least) << " km";
}

// Positions in the territory that no province holds (the territorial waters, the islands): the
// search over rings of cells answers the province a scan of every outline finds nearest, however
// far out the position lies.
TEST(Geocoder, TheNearestProvinceIsTheOneAPlainScanOfEveryOutlineFinds) {
    const auto& set = italy().provinces();
    const auto& box = italy().territory()->box();
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> lon(box.min_lon, box.max_lon);
    std::uniform_real_distribution<double> lat(box.min_lat, box.max_lat);
    int checked = 0;
    for (int i = 0; i < 40000 && checked < 300; ++i) {
        const double x = lon(rng), y = lat(rng);
        if (!italy().territory()->contains({y, x}) || scan(set, x, y) >= 0) continue;
        ++checked;
        EXPECT_TRUE(nearest_as_a_scan_finds(italy(), x, y));
    }
    EXPECT_EQ(checked, 300);
}

// A boundary file of one five-corner ring a province, each a box in degrees.
struct Box {
    double min_lon, min_lat, max_lon, max_lat;
};

std::string boundary_file(const std::vector<Box>& boxes) {
    std::string out = R"({"type":"FeatureCollection","features":[)";
    char buf[320];
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        std::snprintf(buf, sizeof buf,
                      R"(%s{"type":"Feature","properties":{"province":"P%zu","region":"R%zu"},)"
                      R"("geometry":{"type":"Polygon","coordinates":[[[%g,%g],[%g,%g],[%g,%g],)"
                      R"([%g,%g],[%g,%g]]]}})",
                      i ? "," : "", i, i % 20, b.min_lon, b.min_lat, b.max_lon, b.min_lat,
                      b.max_lon, b.max_lat, b.min_lon, b.max_lat, b.min_lon, b.min_lat);
        out += buf;
    }
    return out + "]}";
}

constexpr Box kGlobe{-180, -90, 180, 90};

// Small squares of a degree or less over Europe, apart from one another.
std::vector<Box> squares(size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> lon(-10, 30), lat(35, 60), side(0.05, 1.0);
    std::vector<Box> out;
    for (size_t i = 0; i < count; ++i) {
        const double x = lon(rng), y = lat(rng), s = side(rng);
        out.push_back({x, y, x + s, y + s});
    }
    return out;
}

std::vector<Box> joined(std::vector<Box> a, const std::vector<Box>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Boundary files within every bound the loader sets whose boxes would fill a grid of
// quarter-degree cells with provinces by the billion (2 000 provinces each covering the globe
// made 2 billion entries, 8 GB): the grid holds a bounded number, and every lookup answers as a
// scan of every province in order does (the first province holding the position).
TEST(GeocoderIndex, ProvincesSpanningTheGlobeFillABoundedGridAndLookupsStayExact) {
    struct Case {
        const char* what;
        std::vector<Box> boxes;
    };
    const Case cases[] = {
        {"2 000 provinces each covering the globe", std::vector<Box>(2000, kGlobe)},
        {"eight covering the globe", std::vector<Box>(8, kGlobe)},
        {"small provinces, then the globe, then more small ones",
         joined(joined(squares(900, 1), std::vector<Box>(40, kGlobe)), squares(900, 2))},
        {"the globe first: it holds every position", joined({kGlobe, kGlobe}, squares(500, 3))},
        {"half the globe's width, many times over",
         joined(squares(300, 4), std::vector<Box>(30, Box{-90, -60, 90, 80}))},
    };
    for (const auto& c : cases) {
        auto set = platform::geo::decode_provinces(boundary_file(c.boxes));
        ASSERT_TRUE(set.has_value()) << c.what << ": " << set.error();
        const auto copy = *set;
        const ReverseGeocoder geocoder(std::move(*set), "Italia", "IT");
        EXPECT_LE(geocoder.cell_entries(), ReverseGeocoder::kMaxCellEntries) << c.what;
        EXPECT_GT(geocoder.cell_entries(), 0u) << c.what << ": the grid is still used";

        std::mt19937 rng(5);
        std::uniform_real_distribution<double> lon(-12, 32), lat(33, 62), far_lon(-179, 179),
            far_lat(-89, 89);
        for (int i = 0; i < 2000; ++i) {
            const bool near = i % 2 == 0;
            const double x = near ? lon(rng) : far_lon(rng), y = near ? lat(rng) : far_lat(rng);
            const int want = scan(copy, x, y);
            if (want < 0) continue;  // outside: the shore tolerance may answer there
            ASSERT_EQ(geocoder.province_at({y, x}), want) << c.what << " at " << y << "," << x;
        }
    }
}

// Provinces framing Europe (the globe with a hole over it), so many that most stay out of the
// grid, then small squares inside the hole, and a territory covering the hole: a position in no
// square counts for the nearest outline, a square's or the hole's, measured whether its province
// is in the grid or out of it.
TEST(GeocoderIndex, WithATerritoryThePositionsNoProvinceHoldsGetTheNearestOutlineAsAScanFinds) {
    const Box hole{-12, 33, 32, 62};
    std::string file = boundary_file(squares(300, 6));
    file.resize(file.size() - 2);  // reopens the list of features
    char buf[400];
    for (int i = 0; i < 600; ++i) {
        std::snprintf(buf, sizeof buf,
                      R"(,{"type":"Feature","properties":{"province":"F%d","region":"Frame"},)"
                      R"("geometry":{"type":"Polygon","coordinates":[[[-180,-90],[180,-90],)"
                      R"([180,90],[-180,90],[-180,-90]],[[%g,%g],[%g,%g],[%g,%g],[%g,%g],)"
                      R"([%g,%g]]]}})",
                      i, hole.min_lon, hole.min_lat, hole.max_lon, hole.min_lat, hole.max_lon,
                      hole.max_lat, hole.min_lon, hole.max_lat, hole.min_lon, hole.min_lat);
        file += buf;
    }
    file += "]}";
    auto set = platform::geo::decode_provinces(file);
    ASSERT_TRUE(set.has_value()) << set.error();
    auto territory = platform::geo::decode_territory(boundary_file({hole}));
    ASSERT_TRUE(territory.has_value()) << territory.error();
    const ReverseGeocoder geocoder(std::move(*set), std::move(*territory), "Italia", "IT");
    EXPECT_GT(geocoder.provinces_outside_grid(), 500u);
    EXPECT_LE(geocoder.cell_entries(), ReverseGeocoder::kMaxCellEntries);

    std::mt19937 rng(8);
    std::uniform_real_distribution<double> lon(hole.min_lon, hole.max_lon),
        lat(hole.min_lat, hole.max_lat);
    int checked = 0;
    for (int i = 0; i < 400; ++i) {
        const double x = lon(rng), y = lat(rng);
        if (scan(geocoder.provinces(), x, y) >= 0) continue;
        ++checked;
        ASSERT_TRUE(nearest_as_a_scan_finds(geocoder, x, y));
    }
    EXPECT_GT(checked, 200);
    // Outside the territory, even inside a frame, nothing.
    EXPECT_EQ(geocoder.province_at({10, 10}), -1);
}

TEST(GeocoderIndex, TheShippedBoundariesAreAllInTheGrid) {
    EXPECT_EQ(italy().provinces_outside_grid(), 0u);
    EXPECT_GT(italy().cell_entries(), italy().provinces().provinces.size());
}

}  // namespace
}  // namespace geo_test
