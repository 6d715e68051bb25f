// What the three therapy screens share: the label the next therapy is stored with, the list's
// records as last read, the count the add button goes by, and the time of the latest save.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/database.h"
#include "reminders/next_occurrence.h"

namespace reminders {

// The label before the label screen has set one.
inline constexpr const char* kUnsetLabel = "Inserire nome terapia";

struct TherapyScreensState {
    // The label screen sets it; the new-reminder screen shows and stores it.
    std::string next_label = kUnsetLabel;
    // One record per row of the therapy table, in stored order, as the list last read them.
    std::vector<data::TherapyRow> records;
    // How many therapies the list counted when it last found any, less those deleted since: the
    // add button refuses a fifth while it says four.
    int counted = 0;
    std::optional<TimeOfDay> last_saved;
};

}  // namespace reminders
