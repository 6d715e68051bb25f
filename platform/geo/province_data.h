// Province boundaries decoded from a GeoJSON FeatureCollection: one feature per province, with the
// properties "province" (its code) and "region" (its region's name), a Polygon or MultiPolygon
// geometry. The decoder takes outside bytes: it bounds the size, the nesting, the counts and the
// ranges, and refuses the whole file, saying why, when anything is out of shape.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/geo/geo_types.h"

namespace platform::geo {

struct Point {
    double lon = 0, lat = 0;
};

// How one edge of a ring is drawn. An edge two provinces share is drawn once, by the province
// that comes first; the other copy is Shared.
enum class EdgeKind : uint8_t {
    Outline,         // the coast or the border of the whole set: only one province has it
    RegionBorder,    // between provinces of two regions
    ProvinceBorder,  // between two provinces of one region
    Shared,          // the second copy of a border drawn with the other province
};

struct Ring {
    // Closed: the last point repeats the first. Outer rings turn counter-clockwise (east of
    // north), holes clockwise, whatever order the file gave them in.
    std::vector<Point> points;
    std::vector<EdgeKind> edges;  // edges[i] joins points[i] and points[i + 1]
    GeoBox box;
};

struct Polygon {
    std::vector<Ring> rings;  // the outer ring first, then its holes
    GeoBox box;
};

struct Province {
    std::string code;
    std::string region;
    std::vector<Polygon> polygons;
    GeoBox box;
};

struct ProvinceSet {
    std::vector<Province> provinces;
    GeoBox box;
    size_t vertices = 0;
};

struct DecodeLimits {
    size_t max_bytes = 4u << 20;
    size_t max_provinces = 2000;
    size_t max_vertices = 500'000;
    size_t max_rings_per_province = 10'000;
    size_t max_text_bytes = 200;
};

// Decodes the boundaries, or refuses them saying why (never with the file's text).
Result<ProvinceSet> decode_provinces(std::string_view bytes, const DecodeLimits& limits = {});

}  // namespace platform::geo
