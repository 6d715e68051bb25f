#include "reminders/next_occurrence.h"

#include <charconv>
#include <ctime>

#include "platform/core/clock.h"

namespace reminders {

namespace {

std::optional<long long> whole_number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

struct Date {
    int year, month, day;
};

Date add_days(Date d, int days) {
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day + days;
    tm.tm_hour = 12;
    std::time_t t = timegm(&tm);  // the calendar alone, with no zone in the way
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// The wall-clock time on that date, at its first occurrence that lies after `after`: a time the
// clocks skip comes out as the C library normalises it (02:30 on the spring change day is 03:30),
// and a time shown twice on the autumn change day is its first showing unless that has passed.
std::optional<int64_t> wall_clock(Date d, TimeOfDay t, int second, int64_t after) {
    int64_t at = platform::from_local(d.year, d.month, d.day, t.ora, t.minuti, second);
    if (at > after) return at;
    const int64_t later = at + 3600;
    const auto lt = platform::to_local(later);
    if (later > after && lt.day == d.day && lt.hour == t.ora && lt.minute == t.minuti) return later;
    return std::nullopt;
}

}  // namespace

std::optional<TimeOfDay> time_of_day(long long ora, long long minuti) {
    if (ora < 0 || ora > 23 || minuti < 0 || minuti > 59) return std::nullopt;
    return TimeOfDay{static_cast<int>(ora), static_cast<int>(minuti)};
}

std::optional<TimeOfDay> time_of_day(std::string_view ora, std::string_view minuti) {
    auto h = whole_number(ora);
    auto m = whole_number(minuti);
    if (!h || !m) return std::nullopt;
    return time_of_day(*h, *m);
}

Occurrence next_occurrence(int64_t now, TimeOfDay time) {
    const auto lt = platform::to_local(now);
    const int now_minute = lt.hour * 60 + lt.minute;  // the seconds are left out here...
    const int target = time.ora * 60 + time.minuti;
    // When the minute is the current one, the reminder is for tomorrow, never for now: a reminder
    // that fires is re-armed by the running app within that same minute, and "now" would fire it
    // again at once, for ever.
    int days = target > now_minute ? 0 : 1;
    const Date today{lt.year, lt.month, lt.day};
    for (const int last = days + 1; days <= last; ++days) {
        // ...and kept in the instant: the reminder fires at the therapy's minute plus the
        // seconds the clock showed when it was armed.
        if (auto fire = wall_clock(add_days(today, days), time, lt.second, now))
            return {*fire, *fire - now};
    }
    return {now + 86400, 86400};  // no calendar has two days without that minute
}

}  // namespace reminders
