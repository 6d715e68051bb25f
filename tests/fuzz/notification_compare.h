// Comparing two records of the device's notifications field by field, for the harnesses that
// check that what is stored reads back the same.
#pragma once

#include "platform/notify/notification_store.h"

namespace fuzz {

inline bool same_payload(const platform::NotificationPayload& a,
                         const platform::NotificationPayload& b) {
    // The data compares as JSON values, not as text: the integer 1 equals 1.0, while a NaN equals
    // nothing, itself included.
    return a.alert == b.alert && a.badge == b.badge && a.sound == b.sound && a.data == b.data;
}

inline bool same_notification(const platform::LocalNotification& a,
                              const platform::LocalNotification& b) {
    return a.handle == b.handle && a.due == b.due && same_payload(a.payload, b.payload);
}

inline bool same_lists(const std::vector<platform::LocalNotification>& pending_a,
                       const std::vector<platform::DeliveredNotification>& delivered_a,
                       const std::vector<platform::LocalNotification>& pending_b,
                       const std::vector<platform::DeliveredNotification>& delivered_b) {
    // Sizes go first because the loops index both sides by the first one's length: 3 pending
    // against 2 would read pending_b[2], past the end, and 2 against 3 would miss the extra entry.
    if (pending_a.size() != pending_b.size() || delivered_a.size() != delivered_b.size())
        return false;
    // Entries are matched by position, so the same notifications in another order count as
    // different.
    for (size_t i = 0; i < pending_a.size(); ++i)
        if (!same_notification(pending_a[i], pending_b[i])) return false;
    for (size_t i = 0; i < delivered_a.size(); ++i) {
        const auto &x = delivered_a[i], &y = delivered_b[i];
        if (!same_notification(x.notification, y.notification) ||
            x.delivered_at != y.delivered_at || x.while_closed != y.while_closed)
            return false;
    }
    return true;
}

inline bool same_notifications(const platform::DeviceNotifications& a,
                               const platform::DeviceNotifications& b) {
    // Equal lists are not enough here: records whose next_handle is 5 and 6 differ even when both
    // are empty.
    return a.next_handle == b.next_handle && a.badge == b.badge &&
           same_lists(a.pending, a.delivered, b.pending, b.delivered);
}

}  // namespace fuzz
