/*
 * Turns local notifications into JSON and back, and checks their parts against fixed limits.
 * Reading is strict: the shape of each field is checked first, then the ranges, then the payload
 * as a whole, and one failure gives no notification. Writing checks nothing, so a notification
 * outside the limits may be written and then not be read back.
 */
#include "platform/notify/local_notification.h"

#include <ctime>

#include "platform/core/clock.h"

namespace platform {

std::optional<int64_t> to_epoch(const UtcCalendar& c) {
    return from_utc(c.year, c.month, c.day, c.hour, c.minute, c.second);
}

UtcCalendar to_utc_calendar(int64_t epoch_seconds) {
    std::time_t t = static_cast<std::time_t>(epoch_seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0: instant 0 gives 70 and 0, hence 1970 and month
    // 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool badge_in_range(int64_t badge) {
    return badge >= 0 && badge <= kBadgeMax;
}

bool instant_in_range(int64_t epoch_seconds) {
    return epoch_seconds >= 0 && epoch_seconds <= kLatestInstant;
}

// Gives the first reason found, or nothing when the payload is within bounds. Text sizes are in
// bytes, so "é" counts as two in UTF-8.
std::optional<std::string> payload_outside(const NotificationPayload& p) {
    if (p.alert.size() > kAlertLimit || !is_utf8(p.alert)) return "an alert text beyond its limits";
    if (p.sound.size() > kAlertLimit || !is_utf8(p.sound)) return "a sound name beyond its limits";
    if (p.badge && !badge_in_range(*p.badge)) return "a badge number out of range";
    if (!p.data.is_object()) return "data that is not an object";
    if (auto why = json_outside(p.data, kPayloadDataBounds)) return "data " + *why;
    return std::nullopt;
}

nlohmann::ordered_json to_json(const LocalNotification& n) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["handle"] = n.handle;
    j["due"] = format_utc_iso(n.due);
    j["alert"] = n.payload.alert;
    // No badge is written as null rather than left out, since notification_from_json requires the
    // key.
    j["badge"] = n.payload.badge ? nlohmann::ordered_json(*n.payload.badge)
                                 : nlohmann::ordered_json(nullptr);
    j["sound"] = n.payload.sound;
    // The payload holds another JSON type than the ordered one built here, so it crosses over as
    // text.
    j["data"] = nlohmann::ordered_json::parse(dump_json(n.payload.data));
    return j;
}

std::optional<LocalNotification> notification_from_json(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    auto field = [&j](const char* key) -> const nlohmann::json* {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    };
    const auto *handle = field("handle"), *due = field("due"), *alert = field("alert"),
               *badge = field("badge"), *sound = field("sound"), *data = field("data");
    // Types are tested before get(), which throws on a mismatch. A negative or fractional handle
    // is not an unsigned number, and 0 is refused.
    if (!handle || !handle->is_number_unsigned() || handle->get<uint64_t>() == 0 ||
        handle->get<uint64_t>() > kHandleMax)
        return std::nullopt;
    if (!due || !due->is_string() || !alert || !alert->is_string()) return std::nullopt;
    if (!sound || !sound->is_string() || !data || !data->is_object()) return std::nullopt;
    if (!badge || !(badge->is_null() || badge->is_number_integer())) return std::nullopt;
    LocalNotification n;
    n.handle = handle->get<uint64_t>();
    auto when = parse_utc_iso(due->get<std::string>());
    if (!when || !instant_in_range(*when)) return std::nullopt;
    n.due = *when;
    n.payload.alert = alert->get<std::string>();
    if (badge->is_number_integer()) {
        const auto b = badge->get<int64_t>();
        // Checked at 64 bits, before the cast: 4294967296 would become 0 as an int and pass.
        if (!badge_in_range(b)) return std::nullopt;
        n.payload.badge = static_cast<int>(b);
    }
    n.payload.sound = sound->get<std::string>();
    // Checked before it is copied: a copy recurses into it.
    if (json_outside(*data, kPayloadDataBounds)) return std::nullopt;
    n.payload.data = *data;
    if (payload_outside(n.payload)) return std::nullopt;
    return n;
}

}  // namespace platform
