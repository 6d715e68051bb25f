// The seasonal model behind every report: each taxon's flowering seasons as one table (start,
// peak and end day of the year, the daily concentration at the peak), moved earlier or later by
// the region, scaled by its climate, and varied from day to day by a weather factor that is fixed
// for a region and a date, so the same question always gets the same answer.
#pragma once

#include <cstddef>
#include <span>

#include "service/pollen/civil_date.h"

namespace pollini {

struct Season {
    std::size_t taxon;        // index in taxa()
    double start, peak, end;  // days of the year; before 1 means December of the year before
    double peak_grains;       // daily grains/m³ at the peak in a region of strength 1
    double shift_weight;      // how much of the region's shift applies (summer flowering less)
};

// All seasons; a taxon may flower more than once a year (pellitory, the olive family).
std::span<const Season> seasons();

// The shape of one season on a given day of the year: 0 outside, rising to 1 at the peak.
double season_shape(const Season& season, double shift_days, double day);

// The daily mean of the taxon in the region on the date, in grains/m³, before rounding.
double daily_grains(std::size_t region, std::size_t taxon, Date date);

// The mean of the seven days from `first`, rounded to tenths of grains/m³.
int weekly_mean_tenths(std::size_t region, std::size_t taxon, Date first);

}  // namespace pollini
