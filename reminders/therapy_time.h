// A therapy's time of day between the wheel it is picked on, the row it is stored in and the
// reminder armed for it: one TimeOfDay all the way, with the stored form (the hour as two-digit
// text, the minute as a number) made and read only here.
#pragma once

#include <optional>
#include <string>

#include "data/database.h"
#include "reminders/next_occurrence.h"

namespace reminders {

// "00" … "99": a number below 100 as two digits.
std::string two_digits(int value);

// The hour as the therapy table stores it, "07".
inline std::string stored_hour(TimeOfDay time) {
    return two_digits(time.hour);
}

// The time a stored row holds; nothing when its hour or minute is no time of day.
std::optional<TimeOfDay> stored_time(const data::TherapyTime& row);

}  // namespace reminders
