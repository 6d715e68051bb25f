// The device's notification centre: the pending local notifications of the app and its badge
// number, kept in the device's storage so that they outlive every launch of the app, and the
// list of those already delivered. It belongs to the device (the host), not to one launch.
//
// When the storage cannot be written, or its file is damaged, the centre goes on with what it
// holds in memory and says so once on the console; a damaged file is left untouched.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/storage_sync.h"
#include "platform/notify/notification_store.h"

namespace platform {

class NotificationCenter {
  public:
    // How many notifications may be pending at once.
    static constexpr size_t kPendingLimit = kPendingMax;
    // How many delivered notifications the list keeps, newest last.
    static constexpr size_t kDeliveredKept = kDeliveredMax;

    NotificationCenter(Console& console, std::filesystem::path file);
    ~NotificationCenter() { flush(); }
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Arms a notification due at `due` (UTC epoch seconds); nothing when the device refuses it: too
    // many pending, a due instant or a payload outside the record's ranges, no handle left.
    std::optional<NotificationHandle> schedule(int64_t due, NotificationPayload payload);
    // False when no pending notification has that handle.
    bool cancel(NotificationHandle handle);
    void cancel_all();
    std::optional<int> badge() const { return state_.badge; }

    // The user's answer to the prompt to allow notifications, kept with them; nothing until
    // asked.
    std::optional<bool> permission() const { return state_.permission; }
    void set_permission(bool allowed);
    // Whether a delivered notification is shown (banner, sound) and sets the badge in this
    // launch. Not allowed, it still counts as delivered and is handed to the app.
    bool presentation_allowed() const { return presentation_allowed_; }
    void set_presentation_allowed(bool allowed) { presentation_allowed_ = allowed; }
    // False, changing nothing, for a number outside 0..kBadgeMax.
    bool set_badge(std::optional<int> badge);

    // In the order they fall due (then in the order they were armed).
    const std::vector<LocalNotification>& pending() const { return state_.pending; }
    const std::vector<DeliveredNotification>& delivered() const { return state_.delivered; }
    std::optional<int64_t> next_due() const;

    // Delivers every pending notification due by `now`, in order: each sets the badge to its
    // number (when presentation is allowed) and joins the delivered list. Returns them, for the
    // running app to be told.
    std::vector<LocalNotification> deliver_due(int64_t now, bool app_running);

    // True once the storage has failed in this run: what the centre holds lives in memory.
    bool kept_in_memory() const { return in_memory_; }
    const std::filesystem::path& file() const { return store_.file(); }

    // Told whenever something changes, so a launch can wait for the next due instant. While it is
    // set, the launch also decides when to store (once its current event is done, since a home
    // entry arms several reminders in one go); with none, every change is stored at once.
    std::function<void()> on_change;
    // Stores what changed since the last store, if anything.
    void flush();

  private:
    void changed();
    void fault(const std::string& why);

    Console& console_;
    NotificationStore store_;
    DeviceNotifications state_;
    bool in_memory_ = false;
    bool unsaved_ = false;
    bool damaged_file_ = false;
    // A sync of the browser's storage that failed lost the last save too.
    StorageFailureListener storage_failure_;
    bool presentation_allowed_ =
        true;  // never overwritten: what it holds may still be read by hand
};

}  // namespace platform
