// The boundary decoder: the shipped file, the shapes it normalises, and files out of shape, which
// it refuses whole, saying why, without crashing or running out of bounds.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "geo_fixture.h"

namespace geo_test {
namespace {

using platform::geo::decode_provinces;
using platform::geo::DecodeLimits;
using platform::geo::EdgeKind;

// Joins the texts as they are, without escaping or checking, so a test can pass in broken
// properties or geometry.
std::string feature(const std::string& props, const std::string& geometry) {
    return R"({"type":"Feature","properties":)" + props + R"(,"geometry":)" + geometry + "}";
}
std::string collection(const std::string& features) {
    return R"({"type":"FeatureCollection","features":[)" + features + "]}";
}
// Positions are longitude first, as GeoJSON has them. The square is closed, with its first corner
// repeated, and so counts five positions.
const std::string kSquare = R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1],[0,0]]]})";
const std::string kProps = R"({"province":"AA","region":"Alfa"})";

TEST(ProvinceData, TheShippedFileHoldsEveryProvinceOfTheTwentyRegions) {
    const auto& set = italy().provinces();
    EXPECT_EQ(set.provinces.size(), 110u);
    std::set<std::string> regions;
    size_t borders = 0, region_borders = 0;
    for (const auto& p : set.provinces) {
        regions.insert(p.region);
        for (const auto& poly : p.polygons)
            for (const auto& ring : poly.rings)
                for (auto k : ring.edges) {
                    // Adds the comparison's result, 0 or 1. Edges marked Shared are not counted,
                    // so a border between two provinces counts once.
                    borders += k == EdgeKind::ProvinceBorder;
                    region_borders += k == EdgeKind::RegionBorder;
                }
    }
    EXPECT_EQ(regions.size(), 20u);
    EXPECT_GT(borders, 1000u);
    EXPECT_GT(region_borders, 1000u);
    // A floor and not an exact number: it would catch a decoder that loses rings or corners while
    // still finding all the provinces.
    EXPECT_GT(set.vertices, 19000u);
}

TEST(ProvinceData, RingsAreClosedAndTurnedOuterCounterClockwiseHolesClockwise) {
    // The outer ring given clockwise and unclosed, the hole counter-clockwise.
    const std::string geometry = R"({"type":"Polygon","coordinates":[[[0,0],[0,4],[4,4],[4,0]],)"
                                 R"([[1,1],[2,1],[2,2],[1,2],[1,1]]]})";
    auto set = decode_provinces(collection(feature(kProps, geometry)));
    ASSERT_TRUE(set) << set.error();
    // Refers into the set, which is moved into the geocoder further down, so the rings must be
    // examined before that.
    const auto& rings = set->provinces[0].polygons[0].rings;
    ASSERT_EQ(rings.size(), 2u);
    // Twice the signed area, with longitude to the right and latitude up: positive for a
    // counter-clockwise ring. The outer square of side 4 gives 32 once turned, the hole of side 1
    // gives -2.
    auto area = [](const platform::geo::Ring& r) {
        double a = 0;
        for (size_t i = 0; i + 1 < r.points.size(); ++i)
            a += r.points[i].lon * r.points[i + 1].lat - r.points[i + 1].lon * r.points[i].lat;
        return a;
    };
    EXPECT_GT(area(rings[0]), 0);
    EXPECT_LT(area(rings[1]), 0);
    // Four corners were given, and the decoder adds the first again at the end. There is one edge
    // between each two neighbouring points, hence four edges.
    EXPECT_EQ(rings[0].points.size(), 5u);
    EXPECT_EQ(rings[0].points.front().lon, rings[0].points.back().lon);
    EXPECT_EQ(rings[0].edges.size(), 4u);
    // The hole is not the province's.
    platform::geo::ReverseGeocoder g(std::move(*set), "X", "XX");
    // (0.5, 0.5) lies between the outer ring and the hole, (1.5, 1.5) in the middle of the hole,
    // where the answer is an empty province and not AA.
    EXPECT_EQ(g.lookup({0.5, 0.5}).province, "AA");
    EXPECT_EQ(g.lookup({1.5, 1.5}).province, "");
}

TEST(ProvinceData, SharedEdgesBecomeBordersDrawnOnce) {
    // Three unit squares: W in the corner, E to its right, S below it. Each common side is listed
    // in opposite directions by its two owners, so the decoder has to match edges whichever way
    // they run.
    const std::string west =
        R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1],[0,0]]]})";
    const std::string east =
        R"({"type":"Polygon","coordinates":[[[1,0],[2,0],[2,1],[1,1],[1,0]]]})";
    const std::string south =
        R"({"type":"Polygon","coordinates":[[[0,-1],[1,-1],[1,0],[0,0],[0,-1]]]})";
    auto set =
        decode_provinces(collection(feature(R"({"province":"W","region":"Alfa"})", west) + "," +
                                    feature(R"({"province":"E","region":"Beta"})", east) + "," +
                                    feature(R"({"province":"S","region":"Alfa"})", south)));
    ASSERT_TRUE(set) << set.error();
    auto count = [&](size_t p, EdgeKind k) {
        size_t n = 0;
        for (auto e : set->provinces[p].polygons[0].rings[0].edges) n += e == k;
        return n;
    };
    // Of two provinces with a common edge, the one that comes first in the file carries the
    // border's kind and the later one gets Shared. A painter that skips Shared edges therefore
    // draws each border once.
    EXPECT_EQ(count(0, EdgeKind::RegionBorder), 1u);    // W draws its border with E
    EXPECT_EQ(count(0, EdgeKind::ProvinceBorder), 1u);  // and with S, of its own region
    EXPECT_EQ(count(1, EdgeKind::Shared), 1u);
    EXPECT_EQ(count(2, EdgeKind::Shared), 1u);
    // W's four edges are now all accounted for: one to E, one to S and two with no neighbour.
    EXPECT_EQ(count(0, EdgeKind::Outline), 2u);
}

TEST(ProvinceData, AFeatureWithoutARegionHasAnEmptyRegion) {
    // A missing region is accepted and read as empty, whereas a province that is empty or not a
    // text is refused in the cases further down.
    auto set = decode_provinces(collection(feature(R"({"province":"ZZ"})", kSquare)));
    ASSERT_TRUE(set) << set.error();
    EXPECT_EQ(set->provinces[0].region, "");
}

// Opens and closes this many lists, one inside the other. The text is balanced, so its depth is
// the thing to refuse; a parser that called itself for each level could run out of stack on it.
std::string deep(int levels) {
    return std::string(static_cast<size_t>(levels), '[') +
           std::string(static_cast<size_t>(levels), ']');
}

TEST(ProvinceData, FilesOutOfShapeAreRefusedWholeWithAReason) {
    const std::string good = feature(kProps, kSquare);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case spoils one thing in an otherwise good collection, working from the outside in: the
    // JSON itself, the collection, the properties, then the geometry. The cut at 60 bytes falls
    // inside the first feature, and 1e400 is valid JSON but beyond the range of a double.
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "hello"},
        {"cut short", collection(good).substr(0, 60)},
        {"a bare array", "[1,2,3]"},
        {"nested far too deep", deep(200000)},
        {"coordinates nested one level too deep",
         collection(feature(kProps, R"({"type":"MultiPolygon","coordinates":[[[[[0,0]]]]]})"))},
        {"another type", R"({"type":"Feature","features":[]})"},
        {"features not a list", R"({"type":"FeatureCollection","features":{}})"},
        {"no features", collection("")},
        {"a feature that is a number", collection("7")},
        {"no properties", collection(R"({"type":"Feature","geometry":)" + kSquare + "}")},
        {"a numeric province", collection(feature(R"({"province":12,"region":"A"})", kSquare))},
        {"an empty province", collection(feature(R"({"province":"","region":"A"})", kSquare))},
        {"a region too long",
         collection(
             feature(R"({"province":"AA","region":")" + std::string(500, 'x') + "\"}", kSquare))},
        {"a NUL in a name",
         collection(feature(R"({"province":"A\u0000A","region":"A"})", kSquare))},
        {"bad UTF-8", collection(feature("{\"province\":\"A\xC3\",\"region\":\"A\"}", kSquare))},
        {"no geometry", collection(R"({"type":"Feature","properties":)" + kProps + "}")},
        {"a point", collection(feature(kProps, R"({"type":"Point","coordinates":[1,2]})"))},
        {"a polygon of no rings",
         collection(feature(kProps, R"({"type":"Polygon","coordinates":[]})"))},
        {"a ring of two corners",
         collection(feature(kProps, R"({"type":"Polygon","coordinates":[[[0,0],[1,1],[0,0]]]})"))},
        {"a position of one number",
         collection(
             feature(kProps, R"({"type":"Polygon","coordinates":[[[0],[1,0],[1,1],[0,0]]]})"))},
        {"a position of text",
         collection(feature(
             kProps, R"({"type":"Polygon","coordinates":[[["0","0"],[1,0],[1,1],[0,0]]]})"))},
        {"a latitude past the pole",
         collection(
             feature(kProps, R"({"type":"Polygon","coordinates":[[[0,0],[1,95],[1,1],[0,0]]]})"))},
        {"a number too large to hold",
         collection(feature(
             kProps, R"({"type":"Polygon","coordinates":[[[0,0],[1e400,0],[1,1],[0,0]]]})"))},
        {"an empty MultiPolygon",
         collection(feature(kProps, R"({"type":"MultiPolygon","coordinates":[]})"))},
    };
    for (const auto& c : cases) {
        auto set = decode_provinces(c.bytes);
        const std::string& error = set.error();
        EXPECT_FALSE(set) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The reason names the problem, never the file's own text.
        EXPECT_EQ(error.find("xxxx"), std::string::npos) << c.what;
    }
}

TEST(ProvinceData, TheLimitsBoundSizeFeaturesAndVertices) {
    const std::string one = collection(feature(kProps, kSquare));
    // The same feature twice. Both have the same province name, so the limit of one below counts
    // features and not different names.
    const std::string two = collection(feature(kProps, kSquare) + "," + feature(kProps, kSquare));
    DecodeLimits small;
    // One byte less than the file has, the tightest limit that must still refuse it.
    small.max_bytes = one.size() - 1;
    EXPECT_FALSE(decode_provinces(one, small));
    EXPECT_EQ(decode_provinces(one, small).error(), "the file is too large");
    DecodeLimits few;
    few.max_provinces = 1;
    EXPECT_TRUE(decode_provinces(one, few));
    EXPECT_FALSE(decode_provinces(two, few));
    DecodeLimits short_of_corners;
    // The closing position counts as a vertex: one square has 5, within the limit of 9, and two
    // have 10, just over it. Were only corners counted, two squares would make 8 and pass.
    short_of_corners.max_vertices = 9;
    const auto cornered = decode_provinces(one, short_of_corners);
    EXPECT_TRUE(cornered) << cornered.error();
    EXPECT_FALSE(decode_provinces(two, short_of_corners));
    EXPECT_EQ(decode_provinces(two, short_of_corners).error(), "too many vertices");
}

}  // namespace
}  // namespace geo_test

namespace geo_test {
namespace {

// Seeded damage to a small good file: bytes changed, cut, doubled and moved. Whatever comes of it,
// the decoder answers (a set or a reason) without a sanitizer report, and what it accepts can be
// looked up.
TEST(ProvinceData, DamagedFilesNeverCrashTheDecoder) {
    // Small, yet it has several of the shapes the decoder handles: a polygon with a hole, a second
    // polygon in the same province, and a second province that overlaps the first.
    const std::string good = collection(
        feature(kProps, R"({"type":"MultiPolygon","coordinates":[[[[0,0],[2,0],[2,2],[0,2],[0,0]],)"
                        R"([[0.5,0.5],[0.5,1],[1,1],[0.5,0.5]]],[[[3,3],[4,3],[4,4],[3,3]]]]})") +
        "," + feature(R"({"province":"BB","region":"Beta"})", kSquare));
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 rng(2024);
    // Characters that JSON and its numbers are made of, so that a changed byte often leaves a text
    // that gets past the parser and tests the checks behind it.
    const std::string alphabet = "{}[],:\"0123456789.-eE tfnul\\";
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        // Stops early once a cut has left nothing, since the remainder by a size of 0 below is
        // undefined.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 4) {
                case 0:
                    bytes[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    // Removes one to eight bytes; near the end the string takes away no more than
                    // there is.
                    bytes.erase(at, 1 + rng() % 8);
                    break;
                case 2:
                    // Repeats up to 16 bytes in place, which can double a bracket, a corner or
                    // part of a number.
                    bytes.insert(at, bytes.substr(at, 1 + rng() % 16));
                    break;
                default:
                    // Cuts the file short at this point, possibly to nothing.
                    bytes.resize(at);
                    break;
            }
        }
        auto set = decode_provinces(bytes);
        if (!set) {
            EXPECT_FALSE(set.error().empty());
            continue;
        }
        ++accepted;
        platform::geo::ReverseGeocoder g(std::move(*set), "X", "XX");
        // In the undamaged file these points fall in both provinces, in AA alone, on the slanted
        // edge of its small triangle, and outside everything. The answers are not compared,
        // because the damage may have moved any corner; the lookups just have to return.
        for (double v : {0.25, 1.5, 3.5, 10.0}) (void)g.lookup({v, v});
    }
    // If every damaged file were refused, the lookups would never have run and the test would say
    // nothing about accepted ones.
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace geo_test
