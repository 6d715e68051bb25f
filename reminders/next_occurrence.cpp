#include "reminders/next_occurrence.h"

#include <charconv>

#include "platform/core/clock.h"

namespace reminders {

std::optional<long long> whole_number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

std::optional<TimeOfDay> time_of_day(long long hour, long long minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    return TimeOfDay{static_cast<int>(hour), static_cast<int>(minute)};
}

std::optional<TimeOfDay> time_of_day(std::string_view hour, std::string_view minute) {
    auto h = whole_number(hour);
    auto m = whole_number(minute);
    if (!h || !m) return std::nullopt;
    return time_of_day(*h, *m);
}

Occurrence next_occurrence(int64_t now, TimeOfDay time) {
    const auto lt = platform::to_local(now);
    const platform::LocalDate today{lt.year, lt.month, lt.day};
    // Decided by instants, not by minutes of the day, which repeat and skip across a clock change.
    // The reminder fires at the therapy's minute plus the seconds the clock showed when it was
    // armed, so "after now" counts in whole minutes: the minute of arming itself is never "after",
    // since a reminder that fires is re-armed within that minute and would fire again at once.
    for (int days = 0; days <= 2; ++days) {
        const auto date = platform::add_days(today, days);
        auto shown = platform::local_instants(date.year, date.month, date.day, time.hour,
                                              time.minute, lt.second);
        // A day that skips the time has its normalised instant instead (02:30 is 03:30).
        if (shown.empty())
            shown.push_back(platform::from_local(date.year, date.month, date.day, time.hour,
                                                 time.minute, lt.second));
        // A day on which the time already came (the first showing of a repeated hour) gets no
        // second reminder for that night.
        if (shown.front() <= now) continue;
        return {shown.front(), shown.front() - now};
    }
    return {now + 86400, 86400};  // no calendar has three days without that minute
}

}  // namespace reminders
