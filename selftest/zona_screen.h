// The result screen: places the test's total in its zone, shows the zone's picture under the
// title bar "Esito" with the back button to a new test, stores the result and the moment of the
// test, and has the re-test reminder armed. Leaving it clears the score for the next test.
#pragma once

#include "appkit/app_screen.h"
#include "reminders/reminders.h"

namespace selftest {

class ZonaScreen final : public appkit::AppScreen {
  public:
    ZonaScreen(appkit::AppContext& ctx, reminders::Reminders& reminders)
        : appkit::AppScreen(ctx, "zona"), reminders_(reminders) {}

    void build(platform::Group& view) override;
    void exit() override;

  private:
    void store(const std::string& zona);

    reminders::Reminders& reminders_;
};

}  // namespace selftest
