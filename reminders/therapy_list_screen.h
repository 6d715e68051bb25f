// The therapy list `notifica`: the stored therapies with their times, one row each, a delete button
// on every row that deletes its therapy as soon as it is touched, and the add button that opens the
// new-reminder screen over the list while fewer than four therapies are stored. The list is made
// afresh on every entry from `tabella` and removed on exit.
#pragma once

#include <memory>

#include "appkit/app_screen.h"
#include "platform/widget/list_view.h"
#include "reminders/reminders.h"
#include "reminders/therapy_limit.h"
#include "reminders/therapy_screens_state.h"

namespace reminders {

class TherapyListScreen final : public appkit::AppScreen {
  public:
    TherapyListScreen(appkit::AppContext& ctx, Reminders& reminders, TherapyScreensState& shared)
        : appkit::AppScreen(ctx), reminders_(reminders), shared_(shared) {}
    void build(platform::Group& view) override;
    void enter() override;
    void exit() override;

  private:
    void add_pressed();
    void render(platform::ListRow& row, size_t index);
    void delete_therapy(size_t index);

    Reminders& reminders_;
    TherapyScreensState& shared_;
    platform::Group* view_ = nullptr;
    std::shared_ptr<platform::ListView> list_;
};

}  // namespace reminders
