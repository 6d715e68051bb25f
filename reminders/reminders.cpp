#include "reminders/reminders.h"

#include "reminders/therapy_time.h"

namespace reminders {

using platform::UtcCalendar;

UtcCalendar Reminders::time_to_notify(TimeOfDay time) {
    const auto occurrence = next_occurrence(ctx_.rt.clock.now_seconds(), time);
    last_delay_ = occurrence.delay;
    return platform::to_utc_calendar(occurrence.fire);
}

void Reminders::reload() {
    auto& notifications = ctx_.rt.notifications;
    for (const auto& handle : therapy_handles_)
        if (handle) notifications.cancel(*handle);
    const auto therapies =
        ctx_.db ? ctx_.db->read_therapy_times() : std::vector<data::TherapyTime>{};
    therapy_handles_.clear();
    for (const auto& therapy : therapies) {
        // A row whose hour or minute is no time of day arms nothing but keeps its place, so entry
        // i still belongs to the i-th therapy.
        std::optional<platform::NotificationHandle> handle;
        if (const auto time = stored_time(therapy))
            handle = notifications.schedule_at(time_to_notify(*time),
                                               payload_for(ReminderKind::Therapy, badge_count_));
        therapy_handles_.push_back(handle);
    }
}

void Reminders::rearm_retest() {
    auto& notifications = ctx_.rt.notifications;
    if (retest_handle_) notifications.cancel(*retest_handle_);
    retest_handle_.reset();
    // The stored moment only says that a test exists: the 28 days count from now.
    if (!ctx_.db || !ctx_.db->read_newest_test()) return;
    retest_handle_ = notifications.schedule_after(kRetestDelaySeconds,
                                                  payload_for(ReminderKind::Retest, badge_count_));
}

void Reminders::reload_all() {
    badge_count_ = ctx_.rt.notifications.badge().value_or(0);
    reload();
    register_handler();
    rearm_retest();
}

void Reminders::register_handler() {
    if (handler_registered_) return;
    handler_registered_ = true;
    ctx_.rt.notifications.on_received([this](const platform::LocalNotification& n) { handle(n); });
}

void Reminders::arm_on_home_entry() {
    // Only what the stored data can arm again is cancelled: on a database held in memory (the
    // file in use by another program, unreadable, or never stored) the reminders armed in earlier
    // sessions stay as they are.
    if (ctx_.db && ctx_.db->stored()) ctx_.rt.notifications.cancel_all();
    reload_all();
}

void Reminders::handle(const platform::LocalNotification& notification) {
    reload();
    rearm_retest();
    const auto& data = notification.payload.data;
    auto scene = data.find("scene");
    if (scene != data.end() && scene->is_string()) ctx_.rt.scenes.show(scene->get<std::string>());
}

}  // namespace reminders
