// What one row of the pollen board shows for a taxon's level and trend: at most one dot, in the
// column of the level, and at most one trend sign. A value outside the ranges, a fraction, a text
// or an absent value shows nothing in that part of the row.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

namespace pollen {

enum class TrendSign { Rising, Falling, Steady };

// The dot's column, 0 to 3, or none.
std::optional<int> level_column(const std::optional<nlohmann::json>& level);
// The sign for a trend of 1, -1 or 0, or none.
std::optional<TrendSign> trend_sign(const std::optional<nlohmann::json>& trend);

}  // namespace pollen
