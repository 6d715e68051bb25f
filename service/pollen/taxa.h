// The eleven pollen taxa the service reports, in reply order, and the concentration classes of
// their families: a weekly mean below the low class is level 0, then low (1), medium (2) and
// high (3). Values are kept in tenths of a grain per cubic metre, the precision of the reply.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace pollini {

inline constexpr std::size_t kTaxonCount = 11;

struct Family {
    std::string_view name;
    // The first value, in tenths of grains/m³, of the low, medium and high class.
    std::array<int, 3> class_start;
};

struct Taxon {
    std::string_view name;  // the stem the app uses for the taxon's variables
    const Family* family;
};

// The taxa in reply order: position k of every array in a reply belongs to taxon k.
const std::array<Taxon, kTaxonCount>& taxa();

// 0 to 3 for a weekly mean given in tenths of grains/m³.
int level_of(std::size_t taxon, int tenths);

// 1 when the current week's mean is more than 10 % above the previous week's, -1 when more than
// 10 % below, else 0. A rise from nothing counts as rising.
int trend_of(int previous_tenths, int current_tenths);

}  // namespace pollini
