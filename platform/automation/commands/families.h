// The families of driver commands; each adds its rows to the driver's table.
#pragma once

#include "platform/automation/driver.h"

namespace platform {

// tap, double-tap, press, release, drag
void add_touch_commands(Driver& d);
// expect-screen, expect-overlay, expect-view, expect-visible, expect-hidden, expect-count,
// expect-text, expect-bounds, expect-sound, expect-no-sound, expect-console, expect-requests
void add_expect_commands(Driver& d);
// expect-alert, expect-no-alert, dismiss
void add_alert_commands(Driver& d);
// expect-pending, expect-notification, notifications, deliver-next, set-badge, expect-badge, push
void add_notification_commands(Driver& d);
// expect-state, shot, dump, reset-frame-times
void add_state_commands(Driver& d);
// location, location-error, geocode-error
void add_position_commands(Driver& d);
// wait, advance, restart, quit
void add_lifecycle_commands(Driver& d);

}  // namespace platform
