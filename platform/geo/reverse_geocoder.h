// Offline reverse geocoding: the province boundaries in a grid of cells over their bounding box;
// a position is tested against the provinces whose boxes cover its cell, box first, then point in
// polygon (holes included). The grid holds at most kMaxCellEntries province entries in all: when
// the boxes would fill more (provinces spanning much of the globe), the widest provinces stay out
// of it and are tested by their boxes at every lookup instead, in the same order, so a lookup
// finds what it would find in a grid without bound.
//
// With the country's territory (land and territorial waters, the enclaves of other states cut
// out), the territory alone decides whether a position is in the country; one in it that no
// province holds (an island the coarse boundaries leave out, a ferry) counts for the province
// whose outline is nearest, searched over rings of cells outward up to kMaxNearestKm. Without it,
// the provinces decide: a position within a kilometre outside the outline (the data draws the
// coast and the national border to about a kilometre) counts for the nearest province; a hole in
// a province (an enclave of another state) does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/geo/geo_types.h"
#include "platform/geo/province_data.h"
#include "platform/geo/territory_data.h"

namespace platform::geo {

class ReverseGeocoder {
  public:
    // country and country_code name the country every province lies in.
    ReverseGeocoder(ProvinceSet provinces, std::string country, std::string country_code);
    // The territory decides what lies in the country.
    ReverseGeocoder(ProvinceSet provinces, Territory territory, std::string country,
                    std::string country_code);

    // The address of a position; one outside every province (or not a valid position) has no
    // province, region or country.
    Address lookup(const LatLon& position) const;
    // The index of the province holding the position, or -1.
    int province_at(const LatLon& position) const;

    const ProvinceSet& provinces() const { return set_; }
    const Territory* territory() const { return territory_ ? &*territory_ : nullptr; }

    // The province entries the grid's cells hold, and the provinces left out of it.
    size_t cell_entries() const { return entries_.size(); }
    size_t provinces_outside_grid() const { return outside_grid_.size(); }

    static constexpr double kOutlineToleranceKm = 1.0;
    // Farther than any place of the territory lies from a province's outline: its farthest, the
    // sea west of the Pontine islands, lies 58 km out (bench/geo_bench.cpp measures it).
    static constexpr double kMaxNearestKm = 100.0;
    // 16 MB of entries, on top of 4 MB for the cells themselves.
    static constexpr size_t kMaxCellEntries = size_t{1} << 22;

  private:
    bool contains(const Province& p, double lon, double lat) const;
    // The province whose outline (with its holes' when asked) lies nearest the position, closer
    // than max_km, or -1.
    int nearest(double lon, double lat, double max_km, bool holes) const;
    // The provinces a position may belong to, in their order in the set.
    std::span<const int> candidates(double lon, double lat, std::vector<int>& merged) const;

    ProvinceSet set_;
    std::optional<Territory> territory_;
    std::string country_, country_code_;
    double cell_deg_ = 0.25;
    int columns_ = 0, rows_ = 0;
    // The provinces of cell i are entries_[starts_[i]] up to entries_[starts_[i + 1]].
    std::vector<uint32_t> starts_;
    std::vector<int> entries_;
    std::vector<int> outside_grid_;  // in their order in the set
};

}  // namespace platform::geo
