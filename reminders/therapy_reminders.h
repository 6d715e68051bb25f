// The therapy reminders as a feature: the reminders' arming and the therapy screens' shared
// values, both owned here; the list, the new-reminder and the label screens with their plans; and
// their script values.
#pragma once

#include <vector>

#include "appkit/context.h"
#include "appkit/registry.h"
#include "reminders/reminders.h"
#include "reminders/therapy_screens_state.h"

namespace reminders {

// The list, the new reminder and the label.
const std::vector<appkit::ScreenPlan>& screen_plans();

class TherapyReminders {
  public:
    explicit TherapyReminders(appkit::AppContext& ctx) : ctx_(ctx), reminders_(ctx) {}

    void register_into(appkit::Registry& registry);

    Reminders& reminders() { return reminders_; }

  private:
    void add_script_values(appkit::ScriptValues& values);

    appkit::AppContext& ctx_;
    Reminders reminders_;
    TherapyScreensState screens_;
};

}  // namespace reminders
