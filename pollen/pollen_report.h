// The pollen report: the values a good reply of the pollen service fills, each set or
// absent, stored as the reply delivered them. The eleven taxa come in the service's order, and a
// taxon's name is the stem of its three variables (betulla_valore, betulla_livello,
// betulla_trend).
#pragma once

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pollen {

inline constexpr size_t kTaxa = 11;
inline constexpr std::array<const char*, kTaxa> kTaxonNames = {
    "betulla", "alnus",      "nocciolo", "carpini",    "artemisia", "ambrosio",
    "fagacea", "graminacea", "oleacea",  "parietaria", "cipresso",
};

struct PollenReport {
    std::optional<std::string> settimana;    // DD-MM-YYYY, from the reply's week
    std::optional<nlohmann::json> localita;  // the reply's locality, unchanged; never shown
    // By taxon, in the order above: the previous week's value (never shown) and level, the
    // current week's trend.
    std::array<std::optional<nlohmann::json>, kTaxa> valore, livello, trend;

    void clear() { *this = PollenReport{}; }
    bool empty() const;
};

inline bool PollenReport::empty() const {
    if (settimana || localita) return false;
    for (size_t k = 0; k < kTaxa; ++k)
        if (valore[k] || livello[k] || trend[k]) return false;
    return true;
}

}  // namespace pollen
