// The device's storage of local notifications: one JSON file under the device folder, always
// replaced whole (written aside, then renamed), so that a crash leaves the old file or the new one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/notify/local_notification.h"

namespace platform {

struct DeviceNotifications {
    NotificationHandle next_handle = 1;  // handles are never given twice on one device
    std::optional<int> badge;            // none until something sets it
    std::vector<LocalNotification> pending;
    std::vector<DeliveredNotification> delivered;  // oldest first
    // The user's answer to the system's prompt to allow notifications; nothing until asked.
    std::optional<bool> permission;
};

std::string encode_notifications(const DeviceNotifications& state);
// Nothing when the text is not a whole, well-formed record of the device's notifications.
std::optional<DeviceNotifications> decode_notifications(const std::string& text);

class NotificationStore {
  public:
    // Far more than 64 pending and 64 delivered records with their data ever take.
    static constexpr size_t kFileLimit = 4 * 1024 * 1024;

    explicit NotificationStore(std::filesystem::path file) : file_(std::move(file)) {}

    struct Loaded {
        DeviceNotifications state;
        std::optional<std::string> fault;  // why the file could not be used, when it could not
        bool damaged = false;              // it was read, and is not a record of notifications
    };
    // A missing file is an empty device. A file that cannot be read or decoded (unreadable, too
    // large, nested too deeply, a folder) is damaged: left as it is, for nothing in it to be lost,
    // and reported.
    Loaded load() const;
    // Removes what a save cut short left beside the file.
    void remove_stale_temporaries() const;
    // Replaces the file with the whole state; false, saying why, when it could not be stored.
    bool save(const DeviceNotifications& state, std::string* error) const;

    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
};

}  // namespace platform
