// The app's reminders: one therapy reminder a day per stored therapy and the reminder to repeat
// the self-assessment 28 days ahead, armed as local notifications. Each fires once; they are armed
// afresh at every entry to the home screen, after a therapy or a test is stored, and when the
// running app receives one of them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "appkit/context.h"
#include "data/database.h"
#include "reminders/next_occurrence.h"
#include "reminders/payloads.h"

namespace reminders {

// 28 days, counted from the moment of arming.
inline constexpr int64_t kRetestDelaySeconds = 2419200;

class Reminders {
  public:
    explicit Reminders(appkit::AppContext& ctx) : ctx_(ctx) {}

    // The stored therapies, in stored order.
    std::vector<data::TherapyTime> loadData();
    // The next occurrence of the time of day as a UTC calendar time; keeps the delay in seg_reg.
    // Nothing when the hour or the minute is not a time of day.
    std::optional<platform::UtcCalendar> time_to_notify(std::string_view ora,
                                                        std::string_view minuti);
    std::optional<platform::UtcCalendar> time_to_notify(long long ora, long long minuti);

    // Re-arms one therapy reminder per stored therapy, cancelling those of the previous arming.
    void reload();
    // Re-arms the re-test reminder, when a test is stored.
    void ricarica_4();
    // Reads the badge, re-arms everything and makes sure received notifications are handled.
    void reload_all();
    // Listens for received notifications, once per run.
    void register_handler();
    // On every entry to the home screen: cancel everything pending, then reload_all; with no
    // stored database to arm from, nothing armed before is cancelled.
    void arm_on_home_entry();

    bool handler_registered() const { return handler_registered_; }

  private:
    void handle(const platform::LocalNotification& notification);
    std::optional<platform::UtcCalendar> arm_time(std::optional<TimeOfDay> time);

    appkit::AppContext& ctx_;
    bool handler_registered_ = false;
};

}  // namespace reminders
