// Builds the weekly report from the seasonal model and writes it as JSON.
#include "service/pollen/weekly_report.h"

#include <nlohmann/json.hpp>

#include "service/pollen/regions.h"
#include "service/pollen/season_model.h"

namespace pollini {

namespace {

// Levels are taken from the stored tenths, not from a finer mean, so a level agrees with the value
// sent beside it.
WeekFigures figures_of(std::size_t region, Date first) {
    WeekFigures week;
    for (std::size_t t = 0; t < kTaxonCount; ++t) {
        week.tenths[t] = weekly_mean_tenths(region, t, first);
        week.levels[t] = level_of(t, week.tenths[t]);
    }
    return week;
}

// Dividing by 10.0 rather than 10 keeps the decimal: 123 tenths is sent as 12.3.
nlohmann::ordered_json values_of(const WeekFigures& week) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (int tenths : week.tenths) values.push_back(tenths / 10.0);
    return values;
}

}  // namespace

// Both weeks must be filled before the loop, since each trend compares the two means of the same
// taxon.
WeeklyReport weekly_report(std::size_t region, Date today) {
    WeeklyReport report;
    report.monday = monday_of(today);
    report.region = region;
    report.previous = figures_of(region, report.monday - std::chrono::days{7});
    report.current = figures_of(region, report.monday);
    for (std::size_t t = 0; t < kTaxonCount; ++t) {
        report.trend[t] = trend_of(report.previous.tenths[t], report.current.tenths[t]);
    }
    return report;
}

// The ordered JSON type writes members in the order they are added here. A braced list becomes an
// object when each of its items is a pair that starts with a string.
std::string report_json(const WeeklyReport& report) {
    nlohmann::ordered_json data;
    data["week"] = format_date(report.monday);
    data["locality"] = std::string(regions().at(report.region).name);
    data["previous_week"] = {{"values", values_of(report.previous)},
                             {"levels", report.previous.levels}};
    data["current_week"] = {{"values", values_of(report.current)},
                            {"levels", report.current.levels},
                            {"trend", report.trend}};
    nlohmann::ordered_json body = {{"success", true}, {"data", data}};
    return body.dump();
}

// dump() throws on text that is not valid UTF-8, so the message has to be UTF-8.
std::string error_json(const std::string& error) {
    nlohmann::ordered_json body = {{"success", false}, {"error", error}};
    return body.dump();
}

}  // namespace pollini
