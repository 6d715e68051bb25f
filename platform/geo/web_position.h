// The reasons the browser's geolocation gives for answering no position (its PositionError codes,
// and one for a browser that has none), and what the locator says for each.
#pragma once

#include <string>

namespace platform::geo {

inline constexpr int kGeoFound = 0;
inline constexpr int kGeoRefused = 1;      // PERMISSION_DENIED
inline constexpr int kGeoUnavailable = 2;  // POSITION_UNAVAILABLE
inline constexpr int kGeoTimedOut = 3;     // TIMEOUT
inline constexpr int kGeoUnsupported = 4;  // no navigator.geolocation

std::string location_failure(int code);

}  // namespace platform::geo
