// Local notifications as one launch of the app sees them: the five operations an app has (arm at
// a UTC calendar time, arm after a delay, cancel one, cancel all, read the badge) and the
// notification-received event. Behind them is the device's notification centre, which outlives
// the launch; while the app runs, this waits on the event loop for the next due instant and
// delivers it there.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/event_loop.h"
#include "platform/notify/notification_center.h"

namespace platform {

class LocalNotifications {
  public:
    using Listener = std::function<void(const LocalNotification&)>;

    LocalNotifications(NotificationCenter& center, EventLoop& loop, const Clock& clock);
    ~LocalNotifications();
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    // Nothing when the device refuses: an impossible date, or too many pending.
    std::optional<NotificationHandle> schedule_at(const UtcCalendar& when,
                                                  NotificationPayload payload);
    std::optional<NotificationHandle> schedule_after(int64_t seconds, NotificationPayload payload);
    bool cancel(NotificationHandle handle);
    void cancel_all();
    // Nothing when the badge has never been set.
    std::optional<int> badge() const { return center_.badge(); }

    // The notification-received event: every listener hears each notification delivered while
    // the app runs.
    void on_received(Listener listener);

    // What the device does itself when one is delivered (its sound, its banner), before the app
    // hears of it.
    Listener present;

    NotificationCenter& center() { return center_; }

  private:
    void wait_for_next();
    void store_soon();
    void deliver();

    NotificationCenter& center_;
    EventLoop& loop_;
    const Clock& clock_;
    std::vector<Listener> listeners_;
    std::optional<TimerId> timer_;
    std::optional<TimerId> store_timer_;
};

}  // namespace platform
