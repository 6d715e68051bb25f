// The map's projection: fitting a region to a view, positions to view points and back, the
// shorter way round the globe, the spans it accepts, and the grid's steps.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/geo/map_view.h"
#include "platform/geo/projection.h"

namespace geo_test {
namespace {

using namespace platform::geo;

constexpr double kW = 300, kH = 220;

TEST(Projection, MercatorKnownPointsAndTheWayBack) {
    EXPECT_NEAR(to_mercator({0, 0}).x, 0.5, 1e-12);
    EXPECT_NEAR(to_mercator({0, 0}).y, 0.5, 1e-12);
    EXPECT_NEAR(to_mercator({0, -180}).x, 0.0, 1e-12);
    EXPECT_NEAR(to_mercator({kMaxMercatorLat, 0}).y, 0.0, 1e-9);
    EXPECT_NEAR(to_mercator({-kMaxMercatorLat, 0}).y, 1.0, 1e-9);
    // North is up: a northern place lies higher (smaller y).
    EXPECT_LT(to_mercator({46, 9}).y, to_mercator({45, 9}).y);
    for (LatLon p : {LatLon{45.4642, 9.19}, LatLon{-33.9, 151.2}, LatLon{37.331692, -122.030456}}) {
        const LatLon back = from_mercator(to_mercator(p));
        EXPECT_NEAR(back.lat, p.lat, 1e-9);
        EXPECT_NEAR(back.lon, p.lon, 1e-9);
    }
}

TEST(Projection, AFittedRegionIsCentredAndShowsItsWholeSpanEdgeToEdgeOnOneAxis) {
    struct Case {
        MapRegion region;
        bool height_limits;  // the span's latitude fills the view's height
    };
    const Case cases[] = {
        {{{45.4642, 9.19}, {0.01, 0.01}}, true},  // a wide view: latitude limits
        {{{42.0, 12.5}, {10, 40}}, false},        // a long span: longitude limits
        {{{37.331692, -122.030456}, {8, 8}}, true},
        {{{-40, 170}, {2, 1}}, true},
    };
    for (const auto& c : cases) {
        const Camera cam = fit(c.region, kW, kH);
        const ViewPoint mid = to_view(cam, kW, kH, c.region.center);
        EXPECT_NEAR(mid.x, kW / 2, 1e-6);
        EXPECT_NEAR(mid.y, kH / 2, 1e-6);
        const auto& r = c.region;
        const ViewPoint n =
            to_view(cam, kW, kH, {r.center.lat + r.span.lat_delta / 2, r.center.lon});
        const ViewPoint s =
            to_view(cam, kW, kH, {r.center.lat - r.span.lat_delta / 2, r.center.lon});
        const ViewPoint w =
            to_view(cam, kW, kH, {r.center.lat, r.center.lon - r.span.lon_delta / 2});
        const ViewPoint e =
            to_view(cam, kW, kH, {r.center.lat, r.center.lon + r.span.lon_delta / 2});
        EXPECT_GE(n.y, -1e-6);
        EXPECT_LE(s.y, kH + 1e-6);
        EXPECT_GE(w.x, -1e-6);
        EXPECT_LE(e.x, kW + 1e-6);
        if (c.height_limits) {
            EXPECT_NEAR(std::min(n.y, kH - s.y), 0, 1e-6);
        } else {
            EXPECT_NEAR(e.x - w.x, kW, 1e-6);
        }
        const MapRegion shown = shown_region(cam, kW, kH);
        EXPECT_GE(shown.span.lat_delta, r.span.lat_delta * (1 - 1e-9));
        EXPECT_GE(shown.span.lon_delta, r.span.lon_delta * (1 - 1e-9));
    }
}

TEST(Projection, ViewPointsGoBackToThePositionsTheyCameFrom) {
    const Camera cam = fit({{45.4642, 9.19}, {0.5, 0.5}}, kW, kH);
    for (ViewPoint v : {ViewPoint{0, 0}, ViewPoint{300, 220}, ViewPoint{17.5, 200}}) {
        const ViewPoint again = to_view(cam, kW, kH, from_view(cam, kW, kH, v));
        EXPECT_NEAR(again.x, v.x, 1e-6);
        EXPECT_NEAR(again.y, v.y, 1e-6);
    }
    // A place east of the centre is drawn to its right, a place north of it above.
    EXPECT_GT(to_view(cam, kW, kH, {45.4642, 9.3}).x, kW / 2);
    EXPECT_LT(to_view(cam, kW, kH, {45.6, 9.19}).y, kH / 2);
}

TEST(Projection, AcrossTheDateLineTheNearerSideIsTaken) {
    const Camera cam = fit({{0, 179.5}, {2, 2}}, kW, kH);
    // -179.5 is one degree east of 179.5, not 359 degrees west.
    const ViewPoint east = to_view(cam, kW, kH, {0, -179.5});
    EXPECT_NEAR(east.x, kW / 2 + cam.scale / 360, 1e-6);
    // A move across it goes the short way: half way lies on the line, not at Greenwich.
    const Camera to = fit({{0, -179.5}, {2, 2}}, kW, kH);
    const LatLon half = from_mercator(interpolate(cam, to, 0.5).center);
    EXPECT_NEAR(std::abs(half.lon), 180, 1e-6);
}

TEST(Projection, AMoveRunsFromOneCameraToTheOtherChangingScaleEvenly) {
    const Camera a = fit({{37.331692, -122.030456}, {8, 8}}, kW, kH);
    const Camera b = fit({{45.4642, 9.19}, {0.01, 0.01}}, kW, kH);
    const Camera start = interpolate(a, b, 0), end = interpolate(a, b, 1);
    EXPECT_DOUBLE_EQ(start.scale, a.scale);
    EXPECT_NEAR(end.center.x, b.center.x, 1e-12);
    EXPECT_NEAR(end.center.y, b.center.y, 1e-12);
    EXPECT_NEAR(end.scale, b.scale, b.scale * 1e-12);
    EXPECT_NEAR(interpolate(a, b, 0.5).scale, std::sqrt(a.scale * b.scale), a.scale * 1e-6);
    // Beyond the ends it stays at them.
    EXPECT_DOUBLE_EQ(interpolate(a, b, 7).scale, end.scale);
}

TEST(Projection, RegionsAreMadeDrawableOrRefused) {
    struct Case {
        MapRegion in;
        bool ok;
        MapRegion out;
    };
    const Case cases[] = {
        {{{45, 9}, {0.01, 0.01}}, true, {{45, 9}, {0.01, 0.01}}},
        {{{89, 190}, {-2, 0}}, true, {{kMaxMercatorLat, -170}, {2, kMinSpanDeg}}},
        {{{0, -180}, {1000, 1000}}, true, {{0, -180}, {2 * kMaxMercatorLat, 360}}},
        {{{0, 180}, {1, 1}}, true, {{0, -180}, {1, 1}}},
        {{{NAN, 9}, {1, 1}}, false, {}},
        {{{45, 9}, {1, INFINITY}}, false, {}},
    };
    for (const auto& c : cases) {
        MapRegion r = c.in;
        ASSERT_EQ(sanitise(r), c.ok);
        if (!c.ok) continue;
        EXPECT_NEAR(r.center.lat, c.out.center.lat, 1e-9);
        EXPECT_NEAR(r.center.lon, c.out.center.lon, 1e-9);
        EXPECT_NEAR(r.span.lat_delta, c.out.span.lat_delta, 1e-9);
        EXPECT_NEAR(r.span.lon_delta, c.out.span.lon_delta, 1e-9);
    }
}

TEST(Projection, GridStepsGiveAFewLinesAcrossAnySpan) {
    for (double span : {0.0001, 0.003, 0.01, 0.5, 3.0, 8.0, 40.0, 170.0, 360.0}) {
        const double step = grid_step(span);
        EXPECT_LE(span / step, 10.0) << span;
        EXPECT_GE(span / step, 2.0) << span;
    }
}

}  // namespace
}  // namespace geo_test
