// The weekly pollen report of one region, as the service sends it: the week's Monday, the
// region's name, the previous week's means and levels, and the current week's means, levels and
// trends, in taxon order.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "service/pollen/civil_date.h"
#include "service/pollen/taxa.h"

namespace pollini {

struct WeekFigures {
    std::array<int, kTaxonCount> tenths{};  // weekly means, tenths of grains/m³
    std::array<int, kTaxonCount> levels{};
};

struct WeeklyReport {
    Date monday;
    std::size_t region;
    WeekFigures previous;
    WeekFigures current;
    std::array<int, kTaxonCount> trend{};
};

// The report for the week that holds `today`.
WeeklyReport weekly_report(std::size_t region, Date today);

// The reply body of a good request: {"success": true, "data": {...}}.
std::string report_json(const WeeklyReport& report);

// The reply body of a refused request: {"success": false, "error": "..."}.
std::string error_json(const std::string& error);

}  // namespace pollini
