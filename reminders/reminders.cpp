#include "reminders/reminders.h"

#include <string>

namespace reminders {

using platform::UtcCalendar;

std::vector<data::TherapyTime> Reminders::loadData() {
    return ctx_.db ? ctx_.db->read_therapy_times() : std::vector<data::TherapyTime>{};
}

std::optional<UtcCalendar> Reminders::arm_time(std::optional<TimeOfDay> time) {
    if (!time) return std::nullopt;
    const auto occurrence = next_occurrence(ctx_.rt.clock.now_seconds(), *time);
    ctx_.state.seg_reg = occurrence.seg_reg;
    return platform::to_utc_calendar(occurrence.fire);
}

std::optional<UtcCalendar> Reminders::time_to_notify(std::string_view ora,
                                                     std::string_view minuti) {
    return arm_time(time_of_day(ora, minuti));
}

std::optional<UtcCalendar> Reminders::time_to_notify(long long ora, long long minuti) {
    return arm_time(time_of_day(ora, minuti));
}

void Reminders::reload() {
    auto& notifications = ctx_.rt.notifications;
    auto& state = ctx_.state;
    for (const auto& handle : state.notificationId)
        if (handle) notifications.cancel(*handle);
    const auto therapies = loadData();
    state.notificationId.clear();
    for (const auto& therapy : therapies) {
        // A row whose hour or minute is no time of day arms nothing but keeps its place, so entry
        // i still belongs to the i-th therapy.
        std::optional<platform::NotificationHandle> handle;
        auto when = therapy.minuti ? time_to_notify(therapy.ora, std::to_string(*therapy.minuti))
                                   : std::nullopt;
        if (when)
            handle = notifications.schedule_at(
                *when, payload_for(ReminderKind::terapia, state.badge_count));
        state.notificationId.push_back(handle);
    }
}

void Reminders::ricarica_4() {
    auto& notifications = ctx_.rt.notifications;
    auto& state = ctx_.state;
    if (state.notifica_4sett) notifications.cancel(*state.notifica_4sett);
    state.notifica_4sett.reset();
    // The stored moment only says that a test exists: the 28 days count from now.
    if (!ctx_.db || !ctx_.db->read_newest_test()) return;
    state.notifica_4sett = notifications.schedule_after(
        kRetestDelaySeconds, payload_for(ReminderKind::retest, state.badge_count));
}

void Reminders::reload_all() {
    ctx_.state.badge_count = ctx_.rt.notifications.badge().value_or(0);
    reload();
    register_handler();
    ricarica_4();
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
    ricarica_4();
    const auto& data = notification.payload.data;
    auto scene = data.find("scene");
    if (scene != data.end() && scene->is_string()) ctx_.rt.scenes.show(scene->get<std::string>());
}

}  // namespace reminders
