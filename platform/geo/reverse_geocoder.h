// Offline reverse geocoding: the province boundaries in a grid of cells over their bounding box;
// a position is tested against the provinces whose boxes cover its cell, box first, then point in
// polygon (holes included). A position within a kilometre outside the outline (the data draws the
// coast and the national border to about a kilometre) counts for the nearest province; a hole in a
// province (an enclave of another state) does not.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/geo/geo_types.h"
#include "platform/geo/province_data.h"

namespace platform::geo {

class ReverseGeocoder {
  public:
    // country and country_code name the country every province lies in.
    ReverseGeocoder(ProvinceSet provinces, std::string country, std::string country_code);

    // The address of a position; one outside every province (or not a valid position) has no
    // province, region or country.
    Address lookup(const LatLon& position) const;
    // The index of the province holding the position, or -1.
    int province_at(const LatLon& position) const;

    const ProvinceSet& provinces() const { return set_; }

    static constexpr double kOutlineToleranceKm = 1.0;

  private:
    bool contains(const Province& p, double lon, double lat) const;
    const std::vector<int>& cell(double lon, double lat) const;

    ProvinceSet set_;
    std::string country_, country_code_;
    double cell_deg_ = 0.25;
    int columns_ = 0, rows_ = 0;
    std::vector<std::vector<int>> cells_;
    std::vector<int> none_;
};

}  // namespace platform::geo
