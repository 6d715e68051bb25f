// The app's reminders: one therapy reminder a day per stored therapy and the reminder to repeat
// the self-assessment 28 days ahead, armed as local notifications. Each fires once; they are armed
// afresh at every entry to the home screen, after a therapy or a test is stored, and when the
// running app receives one of them. What the latest arming did is kept here, and only here.
#pragma once

#include <cstdint>
#include <optional>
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

    // The next occurrence of the time of day as a UTC calendar time; keeps the delay until then.
    platform::UtcCalendar time_to_notify(TimeOfDay time);

    // Re-arms one therapy reminder per stored therapy, cancelling those of the previous arming.
    void reload();
    // Re-arms the re-test reminder from the newest stored test.
    void rearm_retest();
    // Reads the badge, re-arms everything and makes sure received notifications are handled.
    void reload_all();
    // Listens for received notifications, once per run.
    void register_handler();
    // On every entry to the home screen: cancel everything pending, then reload_all; with no
    // stored database to arm from, nothing armed before is cancelled.
    void arm_on_home_entry();

    bool handler_registered() const { return handler_registered_; }
    // The badge read at the latest home entry.
    int badge_count() const { return badge_count_; }
    // The therapy reminders of the latest arming, one per stored therapy in stored order; none
    // where the row holds no time of day or the device refused.
    const std::vector<std::optional<platform::NotificationHandle>>& therapy_handles() const {
        return therapy_handles_;
    }
    const std::optional<platform::NotificationHandle>& retest_handle() const {
        return retest_handle_;
    }
    // The delay of the latest next-occurrence computation, in seconds.
    int64_t last_delay() const { return last_delay_; }

  private:
    void handle(const platform::LocalNotification& notification);

    appkit::AppContext& ctx_;
    bool handler_registered_ = false;
    int badge_count_ = 0;
    std::vector<std::optional<platform::NotificationHandle>> therapy_handles_;
    std::optional<platform::NotificationHandle> retest_handle_;
    int64_t last_delay_ = 0;
};

}  // namespace reminders
