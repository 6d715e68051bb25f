// A country's territory (its land and its territorial waters, the enclaves of other states cut
// out as holes) decoded from a GeoJSON FeatureCollection whose features carry Polygon or
// MultiPolygon geometries; their properties are not read. The decoder takes outside bytes: it
// bounds the size, the nesting, the counts and the positions, and refuses the whole file, saying
// why, when anything is out of shape. A position is tested against the edges listed in its band of
// latitude (even-odd, each polygon on its own, so overlapping features still cover their union).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geo/geo_types.h"
#include "platform/geo/province_data.h"

namespace platform::geo {

struct TerritoryLimits {
    size_t max_bytes = 1u << 20;
    size_t max_features = 64;
    size_t max_vertices = 100'000;
    size_t max_rings_per_polygon = 10'000;
};

class Territory {
  public:
    explicit Territory(std::vector<Polygon> polygons);

    bool contains(const LatLon& position) const;

    const std::vector<Polygon>& polygons() const { return polygons_; }
    const GeoBox& box() const { return box_; }
    size_t vertices() const { return vertices_; }
    // The edges the bands list in all, and the number of bands.
    size_t band_entries() const { return entries_.size(); }
    size_t bands() const { return bands_; }

    static constexpr size_t kMaxBandEntries = size_t{1} << 21;

  private:
    std::vector<Polygon> polygons_;
    GeoBox box_;
    size_t vertices_ = 0;
    // Every ring's points one after another; edge k joins points_[k] and points_[k + 1] and
    // belongs to polygon polygon_of_[k].
    std::vector<Point> points_;
    std::vector<uint32_t> polygon_of_;
    size_t bands_ = 0;
    double band_deg_ = 1;
    // The edges of band i are entries_[starts_[i]] up to entries_[starts_[i + 1]], in polygon
    // order.
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> entries_;
};

// Decodes the territory, or refuses it saying why (never with the file's text).
Result<Territory> decode_territory(std::string_view bytes, const TerritoryLimits& limits = {});

}  // namespace platform::geo
