// When a daily therapy reminder fires next: the next moment at which the local wall clock shows the
// therapy's hour and minute, with the seconds the clock showed at arming.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace reminders {

struct TimeOfDay {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
};

// A whole number written in the text, spaces around it allowed; nothing for any other text.
std::optional<long long> whole_number(std::string_view text);

// The hour and minute as stored ("07", "5") or as numbers; nothing when either is not a whole
// number in its range.
std::optional<TimeOfDay> time_of_day(std::string_view hour, std::string_view minute);
std::optional<TimeOfDay> time_of_day(long long hour, long long minute);

struct Occurrence {
    int64_t fire = 0;   // seconds since the epoch
    int64_t delay = 0;  // seconds from now until then
};

// The first instant after now (in whole minutes, with the seconds of now) at which the local wall
// clock shows the therapy's hour and minute, or the normalised instant on a day that skips it;
// never an instant on a local date on which the time has already come. Counted on the local
// calendar, so a day across a daylight-saving change is 23 or 25 hours long.
Occurrence next_occurrence(int64_t now, TimeOfDay time);

}  // namespace reminders
