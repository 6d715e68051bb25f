// Positions, boxes and addresses shared by the location provider, the reverse geocoder and the map
// view. Latitudes and longitudes are WGS 84 degrees.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace platform::geo {

struct LatLon {
    double lat = 0;
    double lon = 0;
};

// A position a phone could report: both numbers finite, the latitude within ±90 and the longitude
// within ±180.
bool valid(const LatLon& p);
// "LAT,LON" (or the two numbers apart, with a space) in decimal degrees; nothing unless the whole
// text is two numbers making a valid position.
std::optional<LatLon> parse_lat_lon(std::string_view text);

// An axis-aligned box in longitude and latitude; an empty box contains nothing.
struct GeoBox {
    double min_lon = 1, min_lat = 1, max_lon = -1, max_lat = -1;

    bool empty() const { return min_lon > max_lon || min_lat > max_lat; }
    bool contains(double lon, double lat) const {
        return lon >= min_lon && lon <= max_lon && lat >= min_lat && lat <= max_lat;
    }
    bool intersects(const GeoBox& o) const {
        return !empty() && !o.empty() && min_lon <= o.max_lon && o.min_lon <= max_lon &&
               min_lat <= o.max_lat && o.min_lat <= max_lat;
    }
    void add(double lon, double lat) {
        if (empty()) {
            min_lon = max_lon = lon;
            min_lat = max_lat = lat;
            return;
        }
        min_lon = std::min(min_lon, lon);
        max_lon = std::max(max_lon, lon);
        min_lat = std::min(min_lat, lat);
        max_lat = std::max(max_lat, lat);
    }
    void add(const GeoBox& o) {
        if (o.empty()) return;
        add(o.min_lon, o.min_lat);
        add(o.max_lon, o.max_lat);
    }
};

// What reverse geocoding gives for a position. Empty texts are parts the position has none of: a
// position outside every known province has no province and no region name.
struct Address {
    std::string province;  // the province's code, e.g. "MI"
    std::string region;    // the region's name as the boundary data writes it
    std::string country;
    std::string country_code;  // ISO 3166-1 alpha-2

    bool has_region() const { return !region.empty(); }
};

}  // namespace platform::geo
