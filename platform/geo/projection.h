// The map's projection: spherical (web) Mercator. A map region is a centre and a span in degrees of
// latitude and longitude; a camera is what the view draws with, a centre in Mercator units (the
// world is 1 wide and 1 tall, north up) and a scale in view units per Mercator unit. Fitting a
// region to a view keeps the aspect and shows at least the whole span.
#pragma once

#include "platform/geo/geo_types.h"

namespace platform::geo {

struct Span {
    double lat_delta = 0;
    double lon_delta = 0;
};

struct MapRegion {
    LatLon center;
    Span span;
};

// The northmost and southmost latitudes the projection draws.
inline constexpr double kMaxMercatorLat = 85.05112878;
inline constexpr double kMinSpanDeg = 1e-5;

struct MercatorPoint {
    double x = 0, y = 0;
};

MercatorPoint to_mercator(const LatLon& p);
LatLon from_mercator(const MercatorPoint& m);

// The region made drawable: latitude clamped to what the projection shows, longitude brought
// into [-180, 180), each span between kMinSpanDeg and the whole globe. Not-a-number parts give
// nothing (false).
bool sanitise(MapRegion& region);

struct Camera {
    MercatorPoint center;
    double scale = 1;  // view units per Mercator unit
};

// The camera that shows the region in a view of width × height units.
Camera fit(const MapRegion& region, double width, double height);
// The region a camera shows in such a view (its span is the view's, not the one asked for).
MapRegion shown_region(const Camera& camera, double width, double height);

// View coordinates (from the view's top-left corner) of a position, and back; a longitude is
// taken on the side of the centre nearer to it.
struct ViewPoint {
    double x = 0, y = 0;
};
ViewPoint to_view(const Camera& camera, double width, double height, const LatLon& p);
ViewPoint mercator_to_view(const Camera& camera, double width, double height,
                           const MercatorPoint& m);
LatLon from_view(const Camera& camera, double width, double height, const ViewPoint& v);

// A camera part way between two, at t from 0 to 1: the centre moves on the shorter way round,
// the scale changes evenly on a logarithmic scale.
Camera interpolate(const Camera& from, const Camera& to, double t);

}  // namespace platform::geo
