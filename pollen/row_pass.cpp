// Levels and trends compared as numbers: 2 and 2.0 are the same level, 2.5 and "2" are none.
#include "pollen/row_pass.h"

namespace pollen {

namespace {

// The value as a whole number within [low, high], or nothing.
std::optional<int> whole(const std::optional<nlohmann::json>& v, int low, int high) {
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    for (int n = low; n <= high; ++n)
        if (d == n) return n;
    return std::nullopt;
}

}  // namespace

std::optional<int> level_column(const std::optional<nlohmann::json>& level) {
    return whole(level, 0, 3);
}

std::optional<TrendSign> trend_sign(const std::optional<nlohmann::json>& trend) {
    auto t = whole(trend, -1, 1);
    if (!t) return std::nullopt;
    return *t == 1 ? TrendSign::Rising : *t == -1 ? TrendSign::Falling : TrendSign::Steady;
}

}  // namespace pollen
