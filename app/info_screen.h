// The home cover: a full-screen picture chosen by the screen's size; touching it moves on to the
// presentation as soon as the finger lands.
#pragma once

#include "appkit/app_screen.h"
#include "reminders/reminders.h"

namespace app {

class InfoScreen final : public appkit::AppScreen {
  public:
    InfoScreen(appkit::AppContext& ctx, reminders::Reminders& reminders)
        : appkit::AppScreen(ctx), reminders_(reminders) {}
    void build(platform::Group& view) override;
    void enter() override;

  private:
    reminders::Reminders& reminders_;
};

}  // namespace app
