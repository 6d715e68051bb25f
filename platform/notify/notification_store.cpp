/*
 * Translates the device's notifications to and from one JSON document and moves that document
 * between memory and disk. Loading checks size, shape, counts and then each record before a state
 * is returned, so a file is taken whole or not at all. Saving encodes the state into a temporary
 * file beside the real one and puts it in place as the last step. Load reports a fault as text,
 * and a separate flag tells the caller not to write over the file.
 */
#include "platform/notify/notification_store.h"

#include <set>

#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "platform/core/temp_file.h"

namespace platform {

namespace {
// Written into each file; decoding refuses a file with another number or none.
constexpr int kFormat = 1;
// The record around the payloads' data: the object, its lists, their entries.
constexpr JsonBounds kDocumentBounds{kPayloadDataBounds.depth + 3,
                                     (kPayloadDataBounds.values + 16) * 256};
}  // namespace

// An unset badge or permission is written as null rather than left out, since decoding requires
// the badge key to be there. Delivered entries are the pending form with two more keys.
std::string encode_notifications(const DeviceNotifications& state) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["format"] = kFormat;
    j["next_handle"] = state.next_handle;
    j["badge"] =
        state.badge ? nlohmann::ordered_json(*state.badge) : nlohmann::ordered_json(nullptr);
    j["permission"] = state.permission
                          ? nlohmann::ordered_json(*state.permission ? "allowed" : "denied")
                          : nlohmann::ordered_json(nullptr);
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

Result<DeviceNotifications> decode_notifications(const std::string& text) {
    // Most of what is wrong needs no more words than that the record is damaged.
    const Error damaged("");
    // Checked before parsing, so an oversized text costs no parse.
    if (text.size() > NotificationStore::kFileLimit) return damaged;
    // Parsing and destroying do not recurse; copying and printing do, so the depth is checked
    // before any record is taken out.
    auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, text that fails to parse yields a discarded value, which is not an
    // object and so is refused here too.
    if (!j.is_object() || json_outside(j, kDocumentBounds)) return damaged;
    auto format = j.find("format");
    auto next = j.find("next_handle");
    auto badge = j.find("badge");
    auto pending = j.find("pending");
    auto delivered = j.find("delivered");
    if (format == j.end() || *format != kFormat) return damaged;
    // One past kHandleMax is accepted: it is what remains after the last handle was given, and
    // schedule then refuses to arm more. Zero is refused, as handles start at 1.
    if (next == j.end() || !next->is_number_unsigned() || next->get<uint64_t>() == 0 ||
        next->get<uint64_t>() > kHandleMax + 1)
        return damaged;
    if (badge == j.end() || !(badge->is_null() || badge->is_number_integer())) return damaged;
    if (pending == j.end() || !pending->is_array()) return damaged;
    if (delivered == j.end() || !delivered->is_array()) return damaged;
    const auto too_many = [](size_t count, size_t most, const char* what) {
        return Error(std::to_string(count) + " " + what + " notifications, more than the " +
                     std::to_string(most) + " a device keeps");
    };
    // Counted before the entries are decoded, and with a message of its own, because the file may
    // be well formed otherwise.
    if (pending->size() > kPendingMax) return too_many(pending->size(), kPendingMax, "pending");
    if (delivered->size() > kDeliveredMax)
        return too_many(delivered->size(), kDeliveredMax, "delivered");

    DeviceNotifications state;
    // Records written before the prompt existed have no answer: not asked yet.
    auto permission = j.find("permission");
    if (permission != j.end() && !permission->is_null()) {
        if (*permission == "allowed")
            state.permission = true;
        else if (*permission == "denied")
            state.permission = false;
        else
            return damaged;
    }
    state.next_handle = next->get<NotificationHandle>();
    if (badge->is_number_integer()) {
        // Read as 64 bits and checked before narrowing, so a number too big for an int is refused
        // instead of being cut to one that looks valid.
        const auto b = badge->get<int64_t>();
        if (!badge_in_range(b)) return damaged;
        state.badge = static_cast<int>(b);
    }
    std::set<NotificationHandle> handles;
    NotificationHandle highest = 0;
    for (const auto& entry : *pending) {
        auto n = notification_from_json(entry);
        // A handle must be unique among the pending, since cancel stops at the first match.
        if (!n || !handles.insert(n->handle).second) return damaged;
        highest = std::max(highest, n->handle);
        state.pending.push_back(std::move(*n));
    }
    for (const auto& entry : *delivered) {
        auto n = notification_from_json(entry);
        if (!n || !entry.contains("delivered_at") || !entry.contains("while_closed") ||
            !entry["while_closed"].is_boolean())
            return damaged;
        const auto& stamp = entry["delivered_at"];
        // A stamp that is not a string takes the same way out as one that does not parse.
        auto at = stamp.is_string() ? parse_utc_iso(stamp.get<std::string>()) : std::nullopt;
        if (!at || !instant_in_range(*at)) return damaged;
        highest = std::max(highest, n->handle);
        state.delivered.push_back({std::move(*n), *at, entry["while_closed"].get<bool>()});
    }
    // A handle already given is never given again.
    state.next_handle = std::max(state.next_handle, highest + 1);
    return state;
}

// A missing file gives an empty state and no fault. A folder in its place gives a fault without
// the damaged flag, so saves are still attempted. An unreadable or undecodable file gives both,
// and the centre then stops writing.
NotificationStore::Loaded NotificationStore::load() const {
    Loaded out;
    std::error_code ec;
    // The error code form does not throw; a status that cannot be determined falls through to the
    // read, which reports the cause.
    const auto type = std::filesystem::status(file_, ec).type();
    if (type == std::filesystem::file_type::not_found) return out;
    if (type == std::filesystem::file_type::directory) {
        out.fault = "cannot read " + file_.filename().string() + ": not a file";
        return out;
    }
    // A file that is there but cannot be read is kept as it is, as a damaged one is: it may
    // hold the badge and the delivered history.
    auto text = read_file(file_, kFileLimit);
    if (!text) {
        out.fault = "cannot read " + file_.filename().string() + ": " + text.error();
        out.damaged = true;
        return out;
    }
    auto state = decode_notifications(*text);
    if (!state) {
        const std::string& why = state.error();
        out.fault = file_.filename().string() + " is damaged" + (why.empty() ? "" : ": " + why);
        out.damaged = true;
        return out;
    }
    out.state = std::move(*state);
    return out;
}

namespace {
// A bare file name has an empty parent path, which stands for the current folder.
std::filesystem::path folder_of(const std::filesystem::path& file) {
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}
// Shared by saving and cleaning up, so that what an interrupted save leaves is found again:
// "a.json" gives "a.json.tmp-".
std::string temporary_prefix(const std::filesystem::path& file) {
    return file.filename().string() + ".tmp-";
}
}  // namespace

void NotificationStore::remove_stale_temporaries() const {
    platform::remove_stale_temporaries(folder_of(file_), temporary_prefix(file_));
}

Status NotificationStore::save(const DeviceNotifications& state) const {
    const auto dir = folder_of(file_);
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, creating the temporary
    // file in it fails next and gives the reason.
    std::filesystem::create_directories(dir, ec);
    const auto cannot_write = [this](const std::string& why) {
        return Error("cannot write " + file_.filename().string() + ": " + why);
    };
    // Made in the target's own folder, because a rename cannot cross file systems.
    auto temp = TempFile::create(dir, temporary_prefix(file_));
    if (!temp) return cannot_write(temp.error());
    const std::string text = encode_notifications(state);
    if (auto written = temp->write(text); !written) return cannot_write(written.error());
    // Reached only once the whole text is written, so an earlier failure returns with the old file
    // still in place.
    if (auto committed = temp->commit_as(file_); !committed) return cannot_write(committed.error());
    return {};
}

}  // namespace platform
