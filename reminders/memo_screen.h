// The new-reminder screen `memo`, shown over the therapy list: a clock of the local time, the
// label of the next therapy (touching it, or the arrow beside it, opens the label screen), a wheel
// of hours and minutes starting at 07:11, and Save and Archive. Save stores the therapy, re-arms
// the therapy reminders and shows the list again, built afresh with the new row at its end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appkit/app_screen.h"
#include "platform/widget/live_clock.h"
#include "platform/widget/picker_wheel.h"
#include "reminders/reminders.h"
#include "reminders/therapy_screens_state.h"

namespace reminders {

// What the label becomes when it is shown empty.
inline constexpr const char* kDefaultLabel = "Terapia";
// Where the wheel starts: "07" and "11".
inline constexpr size_t kStartHour = 7;
inline constexpr size_t kStartMinute = 11;

// "00" … "23" and "00" … "59".
std::vector<std::string> wheel_values(int count);

class MemoScreen final : public appkit::AppScreen {
  public:
    MemoScreen(appkit::AppContext& ctx, Reminders& reminders, TherapyScreensState& shared)
        : appkit::AppScreen(ctx), reminders_(reminders), shared_(shared) {}
    void build(platform::Group& view) override;
    // Also makes a view kept from an earlier visit whole again: its clock running, its label the
    // one Save stores.
    void enter() override;
    void exit() override;

  private:
    void add_label(platform::Group& view);
    void save();

    Reminders& reminders_;
    TherapyScreensState& shared_;
    std::shared_ptr<platform::LiveClock> clock_;
    std::shared_ptr<platform::Text> label_;
    std::shared_ptr<platform::PickerWheel> picker_;
};

}  // namespace reminders
