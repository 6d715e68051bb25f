/*
 * Converts between degrees, Mercator units and view units, and works out cameras for regions and
 * for moves between them. A region is sanitised, then fitted into a camera; the view functions
 * apply that camera, or undo it, around the middle of the view. Horizontal distances are wrapped
 * round the world, vertical ones are not. Everything here is a pure function, so callers may use
 * them in any order.
 */
#include "platform/geo/projection.h"

#include <algorithm>
#include <cmath>

namespace platform::geo {

namespace {

// For example 0.9 becomes -0.1, and exactly 0.5 becomes -0.5.
double wrap_unit(double dx) {
    // Into [-0.5, 0.5): the shorter way round a world one unit wide.
    return dx - std::floor(dx + 0.5);
}

}  // namespace

MercatorPoint to_mercator(const LatLon& p) {
    // The clamp keeps the logarithm finite at the poles and y within 0 to 1. Longitude is not
    // wrapped: 190 gives an x just above 1.
    const double lat = std::clamp(p.lat, -kMaxMercatorLat, kMaxMercatorLat) * M_PI / 180;
    return {(p.lon + 180) / 360, (1 - std::log(std::tan(M_PI / 4 + lat / 2)) / M_PI) / 2};
}

LatLon from_mercator(const MercatorPoint& m) {
    const double lat = std::atan(std::sinh(M_PI * (1 - 2 * m.y))) * 180 / M_PI;
    double lon = m.x * 360 - 180;
    // Brings any x back into the world: 1.25 gives 270 degrees, which becomes -90.
    lon -= 360 * std::floor((lon + 180) / 360);
    return {lat, lon};
}

// May leave the region changed only when it returns true; the finite check comes before the first
// write.
bool sanitise(MapRegion& r) {
    if (!std::isfinite(r.center.lat) || !std::isfinite(r.center.lon) ||
        !std::isfinite(r.span.lat_delta) || !std::isfinite(r.span.lon_delta))
        return false;
    r.center.lat = std::clamp(r.center.lat, -kMaxMercatorLat, kMaxMercatorLat);
    r.center.lon -= 360 * std::floor((r.center.lon + 180) / 360);
    r.span.lat_delta = std::clamp(std::abs(r.span.lat_delta), kMinSpanDeg, 2 * kMaxMercatorLat);
    r.span.lon_delta = std::clamp(std::abs(r.span.lon_delta), kMinSpanDeg, 360.0);
    return true;
}

Camera fit(const MapRegion& region, double width, double height) {
    MapRegion r = region;
    if (!sanitise(r)) r = MapRegion{{0, 0}, {2 * kMaxMercatorLat, 360}};
    const double north = std::min(kMaxMercatorLat, r.center.lat + r.span.lat_delta / 2);
    const double south = std::max(-kMaxMercatorLat, r.center.lat - r.span.lat_delta / 2);
    // The centre stays in the middle, so the half of the span that is taller on the map
    // decides the scale.
    const double mid = to_mercator(r.center).y;
    // Mercator stretches towards the poles, so the two halves differ away from the equator. The
    // tiny floor keeps the division below finite.
    const double tall =
        2 * std::max({1e-12, mid - to_mercator({north, 0}).y, to_mercator({south, 0}).y - mid});
    const double wide = r.span.lon_delta / 360;
    const double w = std::max(1.0, width), h = std::max(1.0, height);
    // The smaller scale fits both spans. A width of 320 over 8 degrees allows 320 / (8 / 360) =
    // 14400.
    return {to_mercator(r.center), std::min(w / wide, h / tall)};
}

MapRegion shown_region(const Camera& c, double width, double height) {
    const LatLon centre = from_mercator(c.center);
    const double half_h = height / 2 / c.scale;
    const LatLon north = from_mercator({c.center.x, c.center.y - half_h});
    const LatLon south = from_mercator({c.center.x, c.center.y + half_h});
    // Latitude is not clamped on the way back, so a view taller than the world reports edges
    // beyond kMaxMercatorLat.
    return {centre, {north.lat - south.lat, std::min(360.0, width / c.scale * 360)}};
}

ViewPoint mercator_to_view(const Camera& c, double width, double height, const MercatorPoint& m) {
    return {width / 2 + wrap_unit(m.x - c.center.x) * c.scale,
            height / 2 + (m.y - c.center.y) * c.scale};
}

ViewPoint to_view(const Camera& c, double width, double height, const LatLon& p) {
    return mercator_to_view(c, width, height, to_mercator(p));
}

LatLon from_view(const Camera& c, double width, double height, const ViewPoint& v) {
    return from_mercator(
        {c.center.x + (v.x - width / 2) / c.scale, c.center.y + (v.y - height / 2) / c.scale});
}

Camera interpolate(const Camera& from, const Camera& to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // From x 0.95 to 0.05 the step is 0.1, not -0.9; half way x reaches 1 and wraps to 0.
    const double dx = wrap_unit(to.center.x - from.center.x);
    double x = from.center.x + dx * t;
    x -= std::floor(x);
    const double y = from.center.y + (to.center.y - from.center.y) * t;
    // Both scales must be above zero. Half way from 100 to 400 is 200, so zooming looks even.
    const double scale =
        std::exp(std::log(from.scale) + (std::log(to.scale) - std::log(from.scale)) * t);
    return {{x, y}, scale};
}

}  // namespace platform::geo
