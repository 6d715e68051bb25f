// What each kind of reminder hands to the device: its fixed alert text, the badge number, the
// sound, and the screen to open.
#pragma once

#include "appkit/screen_ids.h"
#include "platform/notify/local_notification.h"

namespace reminders {

enum class ReminderKind { Therapy, Retest };

inline constexpr const char* kReminderSound = "alarm.caf";
inline constexpr const char* kReminderScene = appkit::screen::kInfo;

// Every payload carries badge_count + 1, or the largest badge number when the badge holds it.
platform::NotificationPayload payload_for(ReminderKind kind, int badge_count);

}  // namespace reminders
