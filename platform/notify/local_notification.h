// What a local notification is on this device: the payload an app hands over, the instant it is
// due, and the handle the device gives it. The same records are written to the device's storage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

using NotificationHandle = uint64_t;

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
