#include "platform/notify/local_notification.h"

#include <ctime>
#include <limits>

#include "platform/core/clock.h"

namespace platform {

std::optional<int64_t> to_epoch(const UtcCalendar& c) {
    return from_utc(c.year, c.month, c.day, c.hour, c.minute, c.second);
}

UtcCalendar to_utc_calendar(int64_t epoch_seconds) {
    std::time_t t = static_cast<std::time_t>(epoch_seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

nlohmann::ordered_json to_json(const LocalNotification& n) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["handle"] = n.handle;
    j["due"] = format_utc_iso(n.due);
    j["alert"] = n.payload.alert;
    j["badge"] = n.payload.badge ? nlohmann::ordered_json(*n.payload.badge)
                                 : nlohmann::ordered_json(nullptr);
    j["sound"] = n.payload.sound;
    j["data"] = nlohmann::ordered_json::parse(n.payload.data.dump());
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
    if (!handle || !handle->is_number_unsigned() || handle->get<uint64_t>() == 0)
        return std::nullopt;
    if (!due || !due->is_string() || !alert || !alert->is_string()) return std::nullopt;
    if (!sound || !sound->is_string() || !data || !data->is_object()) return std::nullopt;
    if (!badge || !(badge->is_null() || badge->is_number_integer())) return std::nullopt;
    LocalNotification n;
    n.handle = handle->get<uint64_t>();
    auto when = parse_utc_iso(due->get<std::string>());
    if (!when) return std::nullopt;
    n.due = *when;
    n.payload.alert = alert->get<std::string>();
    if (badge->is_number_integer()) {
        const auto b = badge->get<int64_t>();
        if (b < 0 || b > std::numeric_limits<int>::max()) return std::nullopt;
        n.payload.badge = static_cast<int>(b);
    }
    n.payload.sound = sound->get<std::string>();
    n.payload.data = *data;
    return n;
}

}  // namespace platform
