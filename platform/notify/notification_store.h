// The device's storage of local notifications: one JSON file under the device folder, always
// replaced whole (written aside, then renamed), so that a crash leaves the old file or the new one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/notify/local_notification.h"

namespace platform {

// As on a phone: an app may have at most this many notifications pending, and the list of those
// delivered keeps this many, the newest.
inline constexpr size_t kPendingMax = 64;
inline constexpr size_t kDeliveredMax = 64;

struct DeviceNotifications {
    NotificationHandle next_handle = 1;  // handles are never given twice on one device
    std::optional<int> badge;            // none until something sets it
    std::vector<LocalNotification> pending;
    std::vector<DeliveredNotification> delivered;  // oldest first
    // The user's answer to the system's prompt to allow notifications; nothing until asked.
    std::optional<bool> permission;
};

std::string encode_notifications(const DeviceNotifications& state);
// Refused when the text is not a whole, well-formed record of the device's notifications; a record
// with more pending or delivered notifications than a device keeps is none either, since the device
// never writes one and keeping a part of it would lose the rest at the next store. The error says
// what is wrong where a cause is more use to the reader than "damaged", and is empty elsewhere.
Result<DeviceNotifications> decode_notifications(const std::string& text);

class NotificationStore {
  public:
    // Far more than kPendingMax pending and kDeliveredMax delivered records with their data ever
    // take.
    static constexpr size_t kFileLimit = size_t{4} * 1024 * 1024;

    explicit NotificationStore(std::filesystem::path file) : file_(std::move(file)) {}

    // Not a Result: a file that cannot be used still leaves a device to go on with (an empty
    // one), and of the two faults only a damaged file must be kept from being written over.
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
    // Replaces the file with the whole state; refused, saying why, when it could not be stored.
    Status save(const DeviceNotifications& state) const;

    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
};

}  // namespace platform
