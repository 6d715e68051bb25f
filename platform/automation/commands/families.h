// The families of driver commands; each adds its rows to the driver's table.
#pragma once

#include "platform/automation/driver.h"

namespace platform {

// tap, double-tap, press, release, drag
void add_touch_commands(Driver& d);
// expect-screen, expect-overlay, expect-view, expect-visible, expect-hidden, expect-count,
// expect-text, expect-image, expect-selected, expect-bounds, expect-sound, expect-no-sound,
// expect-console, expect-no-console, expect-requests
void add_expect_commands(Driver& d);
// expect-alert, expect-no-alert, dismiss, try dismiss
void add_alert_commands(Driver& d);
// expect-pending, expect-notification, notifications, deliver-next, set-badge, expect-badge,
// push, try deliver-next
void add_notification_commands(Driver& d);
// expect-state, set-state, sql, expect-sql, shot, dump, reset-frame-times,
// frame-times
void add_state_commands(Driver& d);
// location, location-error, geocode-error
void add_position_commands(Driver& d);
// wait, advance, wait-idle, show, restart, quit
void add_lifecycle_commands(Driver& d);
// key, type, expect-focus, expect-text-input
void add_keyboard_commands(Driver& d);
// pick, expect-picker
void add_widget_commands(Driver& d);

}  // namespace platform
