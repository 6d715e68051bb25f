/*
 * Pads numbers for display and storage, and turns a stored row into a checked time of day.
 */
#include "reminders/therapy_time.h"

namespace reminders {

std::string two_digits(int value) {
    std::string text = std::to_string(value);
    // 5 becomes "05"; 12 stays as it is.
    if (text.size() < 2) text.insert(text.begin(), '0');
    return text;
}

std::optional<TimeOfDay> stored_time(const data::TherapyTime& row) {
    if (!row.minuti) return std::nullopt;
    const auto hour = whole_number(row.ora);
    if (!hour) return std::nullopt;
    return time_of_day(*hour, *row.minuti);
}

}  // namespace reminders
