// The twenty Italian regions the service knows, by three-letter code, with what moves their
// pollen seasons: the latitude of the region's main valleys and towns and its climate.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "service/pollen/taxa.h"

namespace pollini {

struct Climate {
    std::string_view name;
    double shift_days;  // later (+) or earlier (-) than a central Adriatic region at 42.5° N
    // How strong each taxon's seasons are here against the seasons table, in taxon order.
    std::array<double, kTaxonCount> strength;
};

struct Region {
    std::string_view code;
    std::string_view name;
    double latitude;
    const Climate* climate;
};

inline constexpr std::size_t kRegionCount = 20;

const std::array<Region, kRegionCount>& regions();

// The index of the region with exactly this code, or nothing.
std::optional<std::size_t> region_index(std::string_view code);

// Days by which the region's seasons come after (+) or before (-) those of the seasons table:
// the climate's shift plus 1.2 days for each degree of latitude north of 42.5°.
double season_shift(const Region& region);

}  // namespace pollini
