// The territory decoder: the shipped file (Italy with Vatican City and San Marino cut out), the
// band index against a plain even-odd test, overlapping features, long edges, and files out of
// shape, which it refuses whole, saying why.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "geo_fixture.h"
#include "tests/platform/geo/plain_territory.h"

namespace geo_test {
namespace {

using platform::geo::decode_territory;
using platform::geo::LatLon;
using platform::geo::Territory;
using platform::geo::TerritoryLimits;

// Checks the territory decoder and its point query, using the shipped file and small GeoJSON
// texts. The texts are built by two helpers, one wrapping a geometry in a feature and the other a
// comma-joined list of features in a collection. Answers are held against fixed points or against
// plain_contains, run on the same decoded territory. GeoJSON positions put longitude first while
// LatLon takes latitude first, so the two numbers swap places between the texts and the queries.
std::string feature(const std::string& geometry) {
    return R"({"type":"Feature","properties":{"country":"IT"},"geometry":)" + geometry + "}";
}
std::string collection(const std::string& features) {
    return R"({"type":"FeatureCollection","features":[)" + features + "]}";
}
const std::string kSquare = R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1],[0,0]]]})";

using geo_tests::plain_contains;

TEST(TerritoryData, TheShippedFileHoldsItalyWithTheVaticanAndSanMarinoAsHoles) {
    const Territory& t = *italy().territory();
    EXPECT_GT(t.vertices(), 3000u);
    size_t holes = 0;
    // The first ring of a polygon is its outline and the rest are holes, so one is taken off per
    // polygon.
    for (const auto& poly : t.polygons()) holes += poly.rings.size() - 1;
    EXPECT_EQ(holes, 2u);
    EXPECT_TRUE(t.contains({41.9028, 12.4964}));   // Roma
    EXPECT_FALSE(t.contains({41.9022, 12.4539}));  // St Peter's Square
    EXPECT_FALSE(t.contains({43.9356, 12.4473}));  // San Marino
    EXPECT_LE(t.band_entries(), Territory::kMaxBandEntries);
    EXPECT_GT(t.bands(), 100u);
}

TEST(TerritoryData, TheBandIndexFindsWhatAPlainTestOfEveryEdgeFinds) {
    const Territory& t = *italy().territory();
    // The fixed seed draws the same points on each run with the same library, so a failure can be
    // reproduced.
    std::mt19937 rng(17);
    // The half-degree margin also draws points beyond the box, where the answer has to be false.
    std::uniform_real_distribution<double> lon(t.box().min_lon - 0.5, t.box().max_lon + 0.5);
    std::uniform_real_distribution<double> lat(t.box().min_lat - 0.5, t.box().max_lat + 0.5);
    int inside = 0;
    for (int i = 0; i < 4000; ++i) {
        const double x = lon(rng), y = lat(rng);
        const bool want = plain_contains(t, x, y);
        inside += want;
        ASSERT_EQ(t.contains({y, x}), want) << y << "," << x;
    }
    // If nearly all points fell outside, both tests could agree by answering false, so at least a
    // quarter of the 4000 must lie inside.
    EXPECT_GT(inside, 1000);
    // The corners' own latitudes, where a band begins or a vertex sits on the ray.
    for (const auto& poly : t.polygons())
        for (size_t k = 0; k < poly.rings[0].points.size(); k += 37) {
            // Each outline is sampled at every 37th corner, which keeps the slow plain test
            // affordable on thousands of vertices.
            const auto& p = poly.rings[0].points[k];
            // The latitude is exactly the corner's, while the longitude moves 1e-4 degrees to
            // either side, so the point is close to the corner but not on it.
            for (double dx : {-1e-4, 1e-4})
                ASSERT_EQ(t.contains({p.lat, p.lon + dx}), plain_contains(t, p.lon + dx, p.lat))
                    << p.lat << "," << p.lon + dx;
        }
}

TEST(TerritoryData, OverlappingFeaturesCoverTheirUnionAndHolesAreLeftOut) {
    // A square from 0 to 4 with a hole from 1 to 2.
    const std::string framed =
        R"({"type":"Polygon","coordinates":[[[0,0],[4,0],[4,4],[0,4],[0,0]],)"
        R"([[1,1],[2,1],[2,2],[1,2],[1,1]]]})";
    // A square from 3 to 6, which overlaps the first one between 3 and 4, and a separate triangle
    // below the diagonal from (10,10) to (11,11).
    const std::string over = R"({"type":"MultiPolygon","coordinates":[[[[3,3],[6,3],[6,6],[3,6],)"
                             R"([3,3]]],[[[10,10],[11,10],[11,11],[10,10]]]]})";
    auto t = decode_territory(collection(feature(framed) + "," + feature(over)));
    ASSERT_TRUE(t) << t.error();
    // One polygon from the first feature and two from the MultiPolygon: overlapping shapes are
    // kept apart, not merged.
    EXPECT_EQ(t->polygons().size(), 3u);
    // The point (3.5, 3.5) lies in both squares, so counting crossings over all polygons together
    // would give an even number and call it outside. The point (10.2, 10.8) is within the
    // triangle's bounding box but above its diagonal.
    const struct {
        double lon, lat;
        bool in;
    } cases[] = {
        {0.5, 0.5, true}, {1.5, 1.5, false},  {3.5, 3.5, true},    {5, 5, true},
        {5, 1, false},    {10.8, 10.2, true}, {10.2, 10.8, false}, {-1, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t->contains(LatLon{c.lat, c.lon}), c.in) << c.lon << "," << c.lat;
}

TEST(TerritoryData, LongEdgesKeepTheBandsBounded) {
    // A comb of 20 000 teeth, each edge spanning the whole height: every band would list every
    // edge.
    std::string ring = "[[0,-80]";
    // Each turn adds a corner at 80 and one at -79, so the 10000 turns give 20000 corners. The
    // last pair stands at 99.99 and 99.995, just before the closing side at 100.
    for (int i = 0; i < 10000; ++i) {
        const double x = i * 0.01;
        ring += ",[" + std::to_string(x) + ",80],[" + std::to_string(x + 0.005) + ",-79]";
    }
    ring += ",[100,-80],[0,-80]]";
    auto t =
        decode_territory(collection(feature(R"({"type":"Polygon","coordinates":[)" + ring + "]}")));
    ASSERT_TRUE(t) << t.error();
    EXPECT_LE(t->band_entries(), Territory::kMaxBandEntries);
    // The ranges reach one degree past the comb on each side, so points outside it are compared as
    // well.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> lon(-1, 101), lat(-81, 81);
    for (int i = 0; i < 200; ++i) {
        const double x = lon(rng), y = lat(rng);
        ASSERT_EQ(t->contains({y, x}), plain_contains(*t, x, y)) << y << "," << x;
    }
}

TEST(TerritoryData, FilesOutOfShapeAreRefusedWholeWithAReason) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    const std::string good = feature(kSquare);
    // Byte positions in the reasons count from one: an empty text fails at byte 1, and one cut to
    // 60 bytes fails at byte 61. Features also count from one. A MultiPolygon's coordinates take
    // four levels of brackets, so the case with five is refused for its depth, before its numbers
    // matter. In the antimeridian case the valid first feature does not save the file.
    const Case cases[] = {
        {"empty", "", "not JSON (at byte 1)"},
        {"cut short", collection(good).substr(0, 60), "not JSON (at byte 61)"},
        {"nested far too deep", std::string(100000, '['), "nested too deeply"},
        {"coordinates nested one level too deep",
         collection(feature(R"({"type":"MultiPolygon","coordinates":[[[[[0,0]]]]]})")),
         "nested too deeply"},
        {"a bare geometry", kSquare, "not a GeoJSON FeatureCollection"},
        {"features not a list", R"({"type":"FeatureCollection","features":7})",
         "no list of features"},
        {"no features", collection(""), "no features"},
        {"a feature that is text", collection(R"("xxxx")"), "feature 1: not an object"},
        {"no geometry", collection(R"({"type":"Feature","properties":{}})"),
         "feature 1: no geometry"},
        {"a line", collection(feature(R"({"type":"LineString","coordinates":[[0,0],[1,1]]})")),
         "feature 1: a geometry that is not a polygon"},
        {"a ring of two corners",
         collection(feature(R"({"type":"Polygon","coordinates":[[[0,0],[1,1],[0,0]]]})")),
         "feature 1: a ring has fewer than three corners"},
        {"a longitude past the antimeridian in the second feature",
         collection(good + "," +
                    feature(R"({"type":"Polygon","coordinates":[[[0,0],[181,0],[1,1],[0,0]]]})")),
         "feature 2: a position lies outside the globe"},
        {"a position of text",
         collection(feature(R"({"type":"Polygon","coordinates":[[["x","x"],[1,0],[1,1]]]})")),
         "feature 1: a position is not [longitude, latitude]"},
    };
    for (const auto& c : cases) {
        const auto t = decode_territory(c.bytes);
        EXPECT_FALSE(t) << c.what;
        EXPECT_EQ(t.error(), c.reason) << c.what;
    }
}

TEST(TerritoryData, TheLimitsBoundSizeFeaturesVerticesAndRings) {
    const std::string one = collection(feature(kSquare));
    const std::string two = collection(feature(kSquare) + "," + feature(kSquare));
    const std::string holed =
        collection(feature(R"({"type":"Polygon","coordinates":[[[0,0],[4,0],[4,4],[0,0]],)"
                           R"([[1,1],[2,1],[2,2],[1,1]]]})"));
    // Accepted, or refused with the reason given.
    const auto decoded = [](const std::string& bytes, const TerritoryLimits& limits = {}) {
        const auto t = decode_territory(bytes, limits);
        return t ? std::string("accepted") : t.error();
    };
    EXPECT_EQ(decoded(two), "accepted");
    TerritoryLimits small;
    // One byte less than the text itself, so the limit is missed by the smallest possible amount.
    small.max_bytes = one.size() - 1;
    EXPECT_EQ(decoded(one, small), "the file is too large");
    TerritoryLimits few;
    few.max_features = 1;
    EXPECT_EQ(decoded(one, few), "accepted");
    EXPECT_EQ(decoded(two, few), "too many features");
    TerritoryLimits corners;
    // A square has five positions, the repeated closing one included, so nine admits one square
    // (5) but not two (10).
    corners.max_vertices = 9;
    EXPECT_EQ(decoded(one, corners), "accepted");
    EXPECT_EQ(decoded(two, corners), "too many vertices");
    TerritoryLimits rings;
    // The outline counts as a ring too, so a limit of one leaves no room for a hole.
    rings.max_rings_per_polygon = 1;
    EXPECT_EQ(decoded(holed, rings), "feature 1: too many rings");
    // The shipped file within the default bounds, with room to spare.
    auto bytes = platform::read_file(RESPIRELLO_GEO_TERRITORY, 1u << 24);
    ASSERT_TRUE(bytes) << bytes.error();
    // Multiplying by ten requires the shipped file to use less than a tenth of the default limit,
    // here for bytes and below for vertices.
    EXPECT_LT(bytes->size() * 10, TerritoryLimits{}.max_bytes);
    EXPECT_LT(italy().territory()->vertices() * 10, TerritoryLimits{}.max_vertices);
}

}  // namespace
}  // namespace geo_test
