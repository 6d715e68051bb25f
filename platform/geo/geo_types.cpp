/*
 * Checks positions and reads them from short text, requiring the whole text to be used.
 */
#include "platform/geo/geo_types.h"

#include <cmath>
#include <cstdlib>

namespace platform::geo {

bool valid(const LatLon& p) {
    return std::isfinite(p.lat) && std::isfinite(p.lon) && std::abs(p.lat) <= 90 &&
           std::abs(p.lon) <= 180;
}

std::optional<LatLon> parse_lat_lon(std::string_view text) {
    std::string t(text.substr(0, 64));
    // Turns away what strtod would otherwise accept: "nan", "inf" and hexadecimal such as "0x1F".
    if (text.size() > 64 || t.find_first_of("nNiIxX") != std::string::npos) return std::nullopt;
    const char* p = t.c_str();
    char* end = nullptr;
    LatLon out;
    out.lat = std::strtod(p, &end);
    if (end == p) return std::nullopt;
    p = end;
    while (*p == ' ') ++p;
    if (*p == ',') ++p;
    while (*p == ' ') ++p;
    // Without this "45-93" would read as 45 and -93.
    if (p == end) return std::nullopt;  // the two numbers must be apart
    const char* lon_start = p;
    out.lon = std::strtod(lon_start, &end);
    if (end == lon_start || *end != '\0' || !valid(out)) return std::nullopt;
    return out;
}

}  // namespace platform::geo
