// What a local notification is on this device: the payload an app hands over, the instant it is
// due, and the handle the device gives it. The same records are written to the device's storage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/clock.h"
#include "platform/core/json_bounds.h"

namespace platform {

using NotificationHandle = uint64_t;

// The range of every field of a record. The device holds to them where a record is made (arming,
// setting the badge, handing out a handle) and where it is read back, so that what it writes it
// can always read again.
inline constexpr int kBadgeMax = 1'000'000;
// The largest integer every JSON reader keeps exact.
inline constexpr NotificationHandle kHandleMax = 9'007'199'254'740'991ULL;
// Instants from 1970-01-01T00:00:00Z to 9999-12-31T23:59:59Z, the years the record's dates spell.
inline constexpr int64_t kLatestInstant = kLatestSecond;
inline constexpr size_t kAlertLimit = 4096;  // bytes of the alert text, and of the sound's name
inline constexpr JsonBounds kPayloadDataBounds{16, 1024};  // levels, values

struct NotificationPayload {
    std::string alert;
    std::optional<int> badge;  // the application badge number it sets, if any
    std::string sound;         // a sound file among the app's resources, or empty
    nlohmann::json data = nlohmann::json::object();  // the app's own keys and values
};

struct LocalNotification {
    NotificationHandle handle = 0;
    int64_t due = 0;  // UTC, seconds since the epoch
    NotificationPayload payload;
};

struct DeliveredNotification {
    LocalNotification notification;
    int64_t delivered_at = 0;
    bool while_closed = false;  // the app was not running: only the badge and the list saw it
};

// Why the payload lies outside the fields' ranges; nothing when it fits.
std::optional<std::string> payload_outside(const NotificationPayload& payload);
bool badge_in_range(int64_t badge);
bool instant_in_range(int64_t epoch_seconds);

// An absolute calendar time in UTC, the form in which an app names the instant to arm at.
struct UtcCalendar {
    int year, month, day, hour, minute, second;  // month 1..12
};

// Seconds since the epoch; nothing when a field is out of its range.
std::optional<int64_t> to_epoch(const UtcCalendar& c);
UtcCalendar to_utc_calendar(int64_t epoch_seconds);

// One JSON object per notification, as the driver prints it and the storage keeps it:
// {"handle":7,"due":"2026-03-29T06:30:10Z","alert":"…","badge":4,"sound":"alarm.caf","data":{…}}
nlohmann::ordered_json to_json(const LocalNotification& n);
// Nothing when a field is missing, of the wrong type or out of range.
std::optional<LocalNotification> notification_from_json(const nlohmann::json& j);

}  // namespace platform
