#include "platform/notify/notification_store.h"

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "platform/core/temp_file.h"

namespace platform {

namespace {
constexpr int kFormat = 1;
}  // namespace

std::string encode_notifications(const DeviceNotifications& state) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["format"] = kFormat;
    j["next_handle"] = state.next_handle;
    j["badge"] =
        state.badge ? nlohmann::ordered_json(*state.badge) : nlohmann::ordered_json(nullptr);
    j["pending"] = nlohmann::ordered_json::array();
    for (const auto& n : state.pending) j["pending"].push_back(to_json(n));
    j["delivered"] = nlohmann::ordered_json::array();
    for (const auto& d : state.delivered) {
        auto entry = to_json(d.notification);
        entry["delivered_at"] = format_utc_iso(d.delivered_at);
        entry["while_closed"] = d.while_closed;
        j["delivered"].push_back(std::move(entry));
    }
    return j.dump(2) + "\n";
}

std::optional<DeviceNotifications> decode_notifications(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return std::nullopt;
    auto format = j.find("format");
    auto next = j.find("next_handle");
    auto badge = j.find("badge");
    auto pending = j.find("pending");
    auto delivered = j.find("delivered");
    if (format == j.end() || *format != kFormat) return std::nullopt;
    if (next == j.end() || !next->is_number_unsigned()) return std::nullopt;
    if (badge == j.end() || !(badge->is_null() || badge->is_number_integer())) return std::nullopt;
    if (pending == j.end() || !pending->is_array()) return std::nullopt;
    if (delivered == j.end() || !delivered->is_array()) return std::nullopt;

    DeviceNotifications state;
    state.next_handle = next->get<NotificationHandle>();
    if (badge->is_number_integer()) {
        const auto b = badge->get<int64_t>();
        if (b < 0 || b > 1'000'000) return std::nullopt;
        state.badge = static_cast<int>(b);
    }
    std::set<NotificationHandle> handles;
    NotificationHandle highest = 0;
    for (const auto& entry : *pending) {
        auto n = notification_from_json(entry);
        if (!n || !handles.insert(n->handle).second) return std::nullopt;
        highest = std::max(highest, n->handle);
        state.pending.push_back(std::move(*n));
    }
    for (const auto& entry : *delivered) {
        auto n = notification_from_json(entry);
        if (!n || !entry.contains("delivered_at") || !entry.contains("while_closed") ||
            !entry["while_closed"].is_boolean())
            return std::nullopt;
        const auto& stamp = entry["delivered_at"];
        auto at = stamp.is_string() ? parse_utc_iso(stamp.get<std::string>()) : std::nullopt;
        if (!at) return std::nullopt;
        highest = std::max(highest, n->handle);
        state.delivered.push_back({std::move(*n), *at, entry["while_closed"].get<bool>()});
    }
    // A handle already given is never given again.
    state.next_handle = std::max(state.next_handle, highest + 1);
    return state;
}

NotificationStore::Loaded NotificationStore::load() const {
    Loaded out;
    std::error_code ec;
    const auto type = std::filesystem::status(file_, ec).type();
    if (type == std::filesystem::file_type::not_found) return out;
    if (type != std::filesystem::file_type::regular) {
        out.fault = "cannot read " + file_.filename().string() + ": not a file";
        return out;
    }
    auto text = read_file(file_);
    if (!text) {
        out.fault = "cannot read " + file_.filename().string();
        return out;
    }
    auto state = decode_notifications(*text);
    if (!state) {
        out.fault = file_.filename().string() + " is damaged";
        out.damaged = true;
        return out;
    }
    out.state = std::move(*state);
    return out;
}

bool NotificationStore::save(const DeviceNotifications& state, std::string* error) const {
    const auto dir = file_.parent_path().empty() ? std::filesystem::path(".") : file_.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    auto temp = TempFile::create(dir, file_.filename().string() + ".tmp-");
    if (!temp) {
        *error = "cannot write " + file_.filename().string() + ": " + std::strerror(errno);
        return false;
    }
    const std::string text = encode_notifications(state);
    if (!temp->write(text) || !temp->commit_as(file_)) {
        *error = "cannot write " + file_.filename().string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
