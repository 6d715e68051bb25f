/*
 * Turns the centre's earliest due instant into one event loop timer and hands what falls due to
 * the app. A change in the centre comes back through on_change, which replaces that timer and
 * queues a store. When the timer fires, the due notifications leave the centre and go first to
 * present, then to the listeners.
 */
#include "platform/notify/local_notifications.h"

#include <algorithm>

namespace platform {

LocalNotifications::LocalNotifications(NotificationCenter& center, EventLoop& loop,
                                       const Clock& clock)
    : center_(center), loop_(loop), clock_(clock) {
    center_.on_change = [this] {
        wait_for_next();
        store_soon();
    };
    wait_for_next();
}

LocalNotifications::~LocalNotifications() {
    // Unhooked first, since the callback holds this object. The flush then writes what the store
    // timer, cancelled below, had still to store.
    center_.on_change = nullptr;
    center_.flush();
    if (timer_) loop_.cancel(*timer_);
    if (store_timer_) loop_.cancel(*store_timer_);
}

void LocalNotifications::store_soon() {
    // One write for everything the current event changed, right after it.
    if (store_timer_) return;
    store_timer_ = loop_.after(0, [this] {
        store_timer_.reset();
        center_.flush();
    });
}

std::optional<NotificationHandle> LocalNotifications::schedule_at(const UtcCalendar& when,
                                                                  NotificationPayload payload) {
    auto due = to_epoch(when);
    if (!due) return std::nullopt;
    return center_.schedule(*due, std::move(payload));
}

std::optional<NotificationHandle> LocalNotifications::schedule_after(int64_t seconds,
                                                                     NotificationPayload payload) {
    if (seconds < 0) return std::nullopt;
    return center_.schedule(clock_.now_seconds() + seconds, std::move(payload));
}

bool LocalNotifications::cancel(NotificationHandle handle) {
    return center_.cancel(handle);
}

void LocalNotifications::cancel_all() {
    center_.cancel_all();
}

void LocalNotifications::on_received(Listener listener) {
    listeners_.push_back(std::move(listener));
}

void LocalNotifications::wait_for_next() {
    if (timer_) loop_.cancel(*timer_);
    timer_.reset();
    auto due = center_.next_due();
    if (!due) return;
    // Due at second 100 with the clock at 98,500 ms waits 1,500 ms; an instant already past waits
    // 0.
    const int64_t delay = std::max<int64_t>(0, *due * 1000 - clock_.now_ms());
    timer_ = loop_.after(delay, [this] {
        timer_.reset();
        deliver();
    });
}

void LocalNotifications::deliver() {
    // The centre calls back (wait_for_next) as it hands them over and as the app re-arms.
    auto delivered = center_.deliver_due(clock_.now_seconds(), /*app_running=*/true);
    // A copy, so a listener that registers another one does not disturb this loop; the new one
    // hears from the next delivery on.
    auto listeners = listeners_;
    for (const auto& n : delivered) {
        if (present) present(n);
        for (auto& listener : listeners) listener(n);
    }
    // When nothing was due yet, the centre reported no change and no timer was set, so the wait is
    // renewed here.
    if (!timer_) wait_for_next();
}

}  // namespace platform
