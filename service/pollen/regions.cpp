// The region table and the climates that shape its pollen seasons.
#include "service/pollen/regions.h"

namespace pollini {

namespace {

// Strength columns: betulla, alnus, nocciolo, carpini, artemisia, ambrosio, fagacea, graminacea,
// oleacea, parietaria, cipresso. Birch and alder grow in the north and the mountains, ragweed
// spreads across the Po valley, olive, pellitory and cypress along the warm coasts and islands.
constexpr Climate kAlpine{"alpine", 5.0, {1.3, 1.3, 1.2, 1.0, 0.8, 0.5, 1.0, 0.9, 0.15, 0.3, 0.5}};
constexpr Climate kPoValley{
    "Po valley", 2.0, {1.0, 1.0, 1.0, 1.0, 1.2, 2.5, 0.9, 1.1, 0.4, 0.6, 0.8}};
constexpr Climate kApennine{
    "inland Apennine", 3.0, {0.5, 0.8, 1.2, 1.3, 0.8, 0.3, 1.2, 1.0, 0.8, 0.7, 0.9}};
constexpr Climate kAdriatic{
    "Adriatic coast", 0.0, {0.3, 0.6, 0.8, 1.0, 1.0, 0.5, 1.0, 1.0, 1.0, 1.0, 1.0}};
constexpr Climate kTyrrhenian{
    "Tyrrhenian coast", -3.0, {0.3, 0.6, 0.9, 0.9, 0.9, 0.2, 1.0, 1.0, 1.1, 1.3, 1.3}};
constexpr Climate kSouth{"southern", -4.0, {0.1, 0.4, 0.7, 0.7, 0.8, 0.1, 0.9, 0.9, 1.4, 1.5, 1.0}};
constexpr Climate kIsland{
    "island", -5.0, {0.05, 0.3, 0.5, 0.4, 0.7, 0.05, 0.8, 0.9, 1.5, 1.6, 1.0}};

constexpr std::array<Region, kRegionCount> kRegions{{
    {"ABR", "Abruzzo", 42.35, &kApennine},
    {"BAS", "Basilicata", 40.64, &kSouth},
    {"CAL", "Calabria", 38.90, &kSouth},
    {"CAM", "Campania", 40.85, &kTyrrhenian},
    {"EMR", "Emilia Romagna", 44.50, &kPoValley},
    {"FVG", "Friuli Venezia Giulia", 46.00, &kPoValley},
    {"LAZ", "Lazio", 41.90, &kTyrrhenian},
    {"LIG", "Liguria", 44.40, &kTyrrhenian},
    {"LOM", "Lombardia", 45.50, &kPoValley},
    {"MAR", "Marche", 43.60, &kAdriatic},
    {"MOL", "Molise", 41.56, &kApennine},
    {"PIE", "Piemonte", 45.07, &kPoValley},
    {"PUG", "Puglia", 41.10, &kSouth},
    {"SAR", "Sardegna", 39.20, &kIsland},
    {"SIC", "Sicilia", 38.10, &kIsland},
    {"TAA", "Trentino Alto Adige", 46.50, &kAlpine},
    {"TOS", "Toscana", 43.77, &kTyrrhenian},
    {"UMB", "Umbria", 43.10, &kApennine},
    {"VDA", "Valle d'Aosta", 45.74, &kAlpine},
    {"VEN", "Veneto", 45.44, &kPoValley},
}};

constexpr double kReferenceLatitude = 42.5;
constexpr double kDaysPerDegree = 1.0;

}  // namespace

const std::array<Region, kRegionCount>& regions() {
    return kRegions;
}

std::optional<std::size_t> region_index(std::string_view code) {
    for (std::size_t i = 0; i < kRegions.size(); ++i) {
        if (kRegions[i].code == code) return i;
    }
    return std::nullopt;
}

double season_shift(const Region& region) {
    return region.climate->shift_days + (region.latitude - kReferenceLatitude) * kDaysPerDegree;
}

}  // namespace pollini
