// Calendar dates of the pollen service: strict YYYY-MM-DD parsing and printing, the Monday that
// opens a date's week, the day of the year, and today's local date.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pollini {

using Date = std::chrono::sys_days;

// Exactly ten characters, digits with hyphens at 5 and 8, and a real calendar day.
std::optional<Date> parse_date(std::string_view text);
std::string format_date(Date date);

// The Monday on or before the date (weeks run Monday to Sunday).
Date monday_of(Date date);

// 1 for the first of January, up to 366.
int day_of_year(Date date);

// The date of the machine's local calendar now.
Date local_today();

}  // namespace pollini
