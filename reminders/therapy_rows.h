// How one therapy shows in the therapy list: its label, cut within a box 290 × 40 and, when too
// long, ended by an ellipsis before the delete button; its time as stored ("   h07", "   : m5"),
// and the delete button at the row's right end.
#pragma once

#include <memory>

#include "data/database.h"
#include "platform/display/display.h"
#include "platform/widget/image_button.h"
#include "platform/widget/list_view.h"

namespace reminders {

inline constexpr float kTherapyRowHeight = 90;
inline constexpr platform::Color kTherapyRowFill{0xCC, 0xE6, 0xFF, 255};  // light blue
inline constexpr platform::Color kTherapyRowSeparator{0x80, 0x80, 0x80, 255};

// Fills the row and returns its delete button (it acts as soon as a touch on it begins).
std::shared_ptr<platform::ImageButton> fill_therapy_row(const platform::Display& display,
                                                        platform::ListRow& row,
                                                        const data::TherapyRow& therapy);

}  // namespace reminders
