/*
 * Keeps the device's notifications in memory, sorted by due instant, and writes them whole through
 * the store. Operations that alter the record end in changed(), which marks it unsaved and either
 * tells the launch or stores at once. Delivery takes from the front of the pending list, so that
 * list must stay sorted. A damaged file blocks later writes for as long as this object lives.
 */
#include "platform/notify/notification_center.h"

#include <algorithm>

#include "platform/core/clock.h"

namespace platform {

namespace {

// Handles grow as they are given out, so comparing them breaks a tie in favour of the one armed
// first.
bool earlier(const LocalNotification& a, const LocalNotification& b) {
    return a.due != b.due ? a.due < b.due : a.handle < b.handle;
}

}  // namespace

NotificationCenter::NotificationCenter(Console& console, std::filesystem::path file)
    : console_(console), store_(std::move(file)) {
    store_.remove_stale_temporaries();
    auto loaded = store_.load();
    state_ = std::move(loaded.state);
    // The store returns records in the order of the file, while next_due and deliver_due look only
    // at the front.
    std::sort(state_.pending.begin(), state_.pending.end(), earlier);
    damaged_file_ = loaded.damaged;
    if (loaded.fault) fault(*loaded.fault);
    storage_failure_ = on_storage_failure([this](const std::string& why) {
        if (damaged_file_) return;
        // What was saved is not kept: saved again with the next change.
        unsaved_ = true;
        fault(why);
    });
}

void NotificationCenter::fault(const std::string& why) {
    // Repeated failures print one line; a later save that succeeds clears the flag, and a new
    // failure is then told again.
    if (in_memory_) return;
    in_memory_ = true;
    console_.print("(simulator: notifications are kept in memory for this run only: " + why + ")");
}

void NotificationCenter::changed() {
    unsaved_ = true;
    if (on_change)
        on_change();
    else
        flush();
}

void NotificationCenter::flush() {
    if (!unsaved_ || damaged_file_) return;
    // Cleared ahead of the save, so that a failure the storage listener reports from here on
    // leaves it set.
    unsaved_ = false;
    if (const auto saved = store_.save(state_); !saved) {
        fault(saved.error());
    } else if (in_memory_) {
        in_memory_ = false;
        console_.print("(simulator: notifications are stored again in " +
                       store_.file().filename().string() + ")");
    }
}

std::optional<NotificationHandle> NotificationCenter::schedule(int64_t due,
                                                               NotificationPayload payload) {
    if (state_.pending.size() >= kPendingLimit) return std::nullopt;
    if (!instant_in_range(due) || payload_outside(payload) || state_.next_handle > kHandleMax)
        return std::nullopt;
    LocalNotification n{state_.next_handle++, due, std::move(payload)};
    const NotificationHandle handle = n.handle;
    // The new handle is the highest, so it goes behind others due at the same instant: 150 among
    // 100, 200, 200 lands second, another 200 lands last.
    auto at = std::upper_bound(state_.pending.begin(), state_.pending.end(), n, earlier);
    state_.pending.insert(at, std::move(n));
    changed();
    return handle;
}

bool NotificationCenter::cancel(NotificationHandle handle) {
    auto it = std::find_if(state_.pending.begin(), state_.pending.end(),
                           [handle](const LocalNotification& n) { return n.handle == handle; });
    if (it == state_.pending.end()) return false;
    state_.pending.erase(it);
    changed();
    return true;
}

void NotificationCenter::cancel_all() {
    // With nothing pending there is no change to tell or store.
    if (state_.pending.empty()) return;
    state_.pending.clear();
    changed();
}

bool NotificationCenter::set_badge(std::optional<int> badge) {
    if (badge && !badge_in_range(*badge)) return false;
    state_.badge = badge;
    changed();
    return true;
}

void NotificationCenter::set_permission(bool allowed) {
    state_.permission = allowed;
    changed();
}

std::optional<int64_t> NotificationCenter::next_due() const {
    if (state_.pending.empty()) return std::nullopt;
    return state_.pending.front().due;
}

std::vector<LocalNotification> NotificationCenter::deliver_due(int64_t now, bool app_running) {
    std::vector<LocalNotification> due;
    // The list is sorted, so the first entry later than now ends the search; one due exactly now
    // is delivered.
    while (!state_.pending.empty() && state_.pending.front().due <= now) {
        due.push_back(std::move(state_.pending.front()));
        state_.pending.erase(state_.pending.begin());
    }
    if (due.empty()) return due;
    for (const auto& n : due) {
        // Entries are handled in due order, so of badges 3 and then 5 falling due together, 5
        // stays. One without a badge leaves the number alone.
        if (n.payload.badge && presentation_allowed_) state_.badge = n.payload.badge;
        // Due at 100 and found at 160, it is recorded as delivered at 160 when the app runs, and
        // at 100 when it was closed.
        state_.delivered.push_back({n, app_running ? now : n.due, !app_running});
        if (!app_running)
            console_.print(
                "(simulator: delivered while the app was closed: " + format_utc_iso(n.due) + " \"" +
                n.payload.alert + "\"" +
                (!presentation_allowed_ ? std::string(" not shown: notifications are not allowed")
                 : n.payload.badge      ? " badge " + std::to_string(*n.payload.badge)
                                        : "") +
                ")");
    }
    // The oldest are at the front: 64 kept plus 3 new make 67, so the first 3 go.
    if (state_.delivered.size() > kDeliveredKept)
        state_.delivered.erase(
            state_.delivered.begin(),
            state_.delivered.begin() +
                static_cast<std::ptrdiff_t>(state_.delivered.size() - kDeliveredKept));
    // Called once, after the whole batch has left the pending list, so the callback sees the next
    // instant still to wait for.
    changed();
    return due;
}

}  // namespace platform
