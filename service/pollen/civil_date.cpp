// Calendar dates of the pollen service, on the proleptic Gregorian calendar of <chrono>.
#include "service/pollen/civil_date.h"

#include <cstdio>
#include <ctime>

namespace pollini {

namespace {

// Callers pass two or four characters, so the value cannot overflow an int. An empty text would
// give 0.
std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<Date> parse_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto y = digits(text.substr(0, 4));
    auto m = digits(text.substr(5, 2));
    auto d = digits(text.substr(8, 2));
    if (!y || !m || !d) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year{*y},
                                    std::chrono::month{static_cast<unsigned>(*m)},
                                    std::chrono::day{static_cast<unsigned>(*d)}};
    // The digits alone let through days such as 2023-02-29 or month 13; ok() refuses them before
    // the conversion to a day count.
    if (!ymd.ok()) return std::nullopt;
    return Date{ymd};
}

std::string format_date(Date date) {
    std::chrono::year_month_day ymd{date};
    char text[16];
    // The longest year <chrono> can hold gives twelve characters, so the buffer has room for it
    // and the closing zero.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// Weekday subtraction wraps to 0 to 6 days, so the result is never after the date: Sunday
// 2024-05-05 goes back 6 days to 2024-04-29.
Date monday_of(Date date) {
    std::chrono::weekday wd{date};
    return date - (wd - std::chrono::Monday);
}

// The first of January is 0 days from itself, hence the + 1; 2024-03-01 gives 60 + 1 = 61.
int day_of_year(Date date) {
    std::chrono::year_month_day ymd{date};
    Date first{ymd.year() / std::chrono::January / 1};
    return static_cast<int>((date - first).count()) + 1;
}

// localtime_r counts years from 1900 and months from 0, so both are shifted. The result names the
// local day, not a moment in UTC.
Date local_today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::chrono::year_month_day ymd{std::chrono::year{local.tm_year + 1900},
                                    std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                    std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    return Date{ymd};
}

}  // namespace pollini
