// The seasons table and the day-to-day variation of the pollen model.
#include "service/pollen/season_model.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "service/pollen/regions.h"
#include "service/pollen/taxa.h"

namespace pollini {

namespace {

// Taxon indexes in reply order.
enum : std::size_t {
    Betulla,
    Alnus,
    Nocciolo,
    Carpini,
    Artemisia,
    Ambrosio,
    Fagacea,
    Graminacea,
    Oleacea,
    Parietaria,
    Cipresso,
};

// Days of the year for a central region: hazel opens the year in January, alder and cypress
// peak in February and March, birch and hornbeam in April, beech and oak in early May, grasses
// and olive in late May and June, mugwort and ragweed at the end of summer; pellitory flowers
// from March to November with a spring and an autumn wave, ash before the olive.
constexpr std::array<Season, 13> kSeasons{{
    {Nocciolo, 5, 38, 80, 45, 1.0},
    {Alnus, 15, 50, 90, 40, 1.0},
    {Cipresso, 10, 62, 120, 250, 1.0},
    {Oleacea, 35, 65, 100, 12, 1.0},  // ash
    {Betulla, 78, 104, 132, 60, 1.0},
    {Carpini, 82, 105, 135, 120, 1.0},
    {Fagacea, 95, 125, 170, 90, 1.0},
    {Graminacea, 95, 145, 205, 70, 1.0},
    {Oleacea, 125, 150, 180, 80, 1.0},  // olive
    {Parietaria, 60, 135, 230, 60, 1.0},
    {Parietaria, 200, 258, 325, 40, 0.3},
    {Artemisia, 205, 236, 270, 18, 0.4},
    {Ambrosio, 215, 250, 285, 20, 0.4},
}};

constexpr double kDaysPerYear = 365.0;

std::uint64_t mix(std::uint64_t x) {
    // splitmix64's finaliser: every input bit reaches every output bit.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A number in [0, 1) fixed by its three inputs.
double uniform(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    std::uint64_t h = mix(mix(mix(a) ^ b) ^ c);
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

std::uint64_t day_number(Date date) {
    return static_cast<std::uint64_t>(date.time_since_epoch().count() + 1'000'000);
}

// The weather of a region's day: a rainy day washes pollen out of the air for every taxon, a dry
// windy one lifts it. Each taxon then varies a little on its own.
double weather(std::size_t region, Date date) {
    return 0.5 + 1.0 * uniform(region + 1, day_number(date), 0x77ULL);
}

double own_variation(std::size_t region, std::size_t taxon, Date date) {
    return 0.85 + 0.3 * uniform(region + 1, day_number(date), 0x100ULL + taxon);
}

}  // namespace

std::span<const Season> seasons() {
    return kSeasons;
}

double season_shape(const Season& season, double shift_days, double day) {
    double shift = shift_days * season.shift_weight;
    double start = season.start + shift;
    double peak = season.peak + shift;
    double end = season.end + shift;
    if (day <= start || day >= end) return 0.0;
    constexpr double kQuarter = std::numbers::pi / 2.0;
    if (day < peak) {
        double s = std::sin(kQuarter * (day - start) / (peak - start));
        return s * s;
    }
    double c = std::cos(kQuarter * (day - peak) / (end - peak));
    return c * c;
}

double daily_grains(std::size_t region, std::size_t taxon, Date date) {
    const Region& where = regions().at(region);
    double shift = season_shift(where);
    double day = day_of_year(date);
    double shape = 0.0;
    for (const Season& season : kSeasons) {
        if (season.taxon != taxon) continue;
        // A season that opens in December is read on the days of the year before.
        double here =
            season_shape(season, shift, day) + season_shape(season, shift, day - kDaysPerYear);
        shape += here * season.peak_grains;
    }
    if (shape == 0.0) return 0.0;
    return shape * where.climate->strength.at(taxon) * weather(region, date) *
           own_variation(region, taxon, date);
}

int weekly_mean_tenths(std::size_t region, std::size_t taxon, Date first) {
    double sum = 0.0;
    for (int i = 0; i < 7; ++i) sum += daily_grains(region, taxon, first + std::chrono::days{i});
    return static_cast<int>(std::lround(sum / 7.0 * 10.0));
}

}  // namespace pollini
