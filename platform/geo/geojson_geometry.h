// What the decoders of GeoJSON boundary files share: a first pass over the outside bytes that
// bounds the nesting and the number of values before any document is built, and the reading of
// Polygon and MultiPolygon geometries into closed rings (outer rings counter-clockwise, holes
// clockwise), bounded in vertices and rings, every position on the globe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"
#include "platform/geo/geo_types.h"
#include "platform/geo/province_data.h"

namespace platform::geo {

// FeatureCollection > features > Feature > geometry > coordinates > polygon > ring > position.
inline constexpr int kMaxGeoJsonDepth = 8;

// Done when the bytes are JSON nested at most kMaxGeoJsonDepth deep with at most max_values
// values; otherwise what is wrong ("not JSON (at byte N)", "nested too deeply", "too many values").
Status check_json_bounds(std::string_view bytes, size_t max_values);

// Reads geometries, counting the vertices of all it has read.
class GeometryReader {
  public:
    GeometryReader(size_t max_vertices, size_t max_rings_per_polygon)
        : max_vertices_(max_vertices), max_rings_(max_rings_per_polygon) {}

    // A Polygon or a MultiPolygon: its polygons are added to polygons and their outer rings'
    // boxes to box. "where" begins every failure's text.
    Status geometry(const nlohmann::json& g, std::vector<Polygon>& polygons, GeoBox& box,
                    const std::string& where);

    size_t vertices() const { return vertices_; }

  private:
    Status position(const nlohmann::json& p, Point& out, const std::string& where);
    Status ring(const nlohmann::json& r, bool outer, Ring& out, const std::string& where);
    Status polygon(const nlohmann::json& rings, std::vector<Polygon>& polygons, GeoBox& box,
                   const std::string& where);

    size_t max_vertices_, max_rings_;
    size_t vertices_ = 0;
};

}  // namespace platform::geo
