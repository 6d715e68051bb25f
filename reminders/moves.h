// Where the therapy screens lead. The new-reminder and label screens lie over the therapy list.
#pragma once

#include "appkit/app_screen.h"
#include "appkit/screen_ids.h"

namespace reminders {

namespace screen = appkit::screen;
using platform::Effect;

inline constexpr appkit::Move kOpenNewReminder{screen::kMemo, {Effect::SlideUp, 300}, true};
inline constexpr platform::Transition kCloseNewReminder{Effect::SlideDown, 400};
inline constexpr appkit::Move kOpenArchive{screen::kArchivio, {Effect::SlideLeft, 300}};
inline constexpr appkit::Move kOpenLabel{screen::kEtichetta, {Effect::SlideLeft, 300}, true};
// Naming the list removes the overlay and builds the list afresh.
inline constexpr appkit::Move kSavedToList{screen::kNotifica, {Effect::SlideDown, 300}};
// The label taken (Return or the back button), back to the new reminder.
inline constexpr appkit::Move kLabelTaken{screen::kMemo, {Effect::SlideRight, 300}, true};

}  // namespace reminders
