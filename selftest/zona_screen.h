// The result screen: places the test's total in its zone, shows the zone's picture under the
// title bar "Esito" with the back button to a new test, stores the result and the moment of the
// test, and tells the app it has done so. Leaving it ends the test.
#pragma once

#include <functional>

#include "appkit/app_screen.h"
#include "selftest/running_test.h"

namespace selftest {

class ZonaScreen final : public appkit::AppScreen {
  public:
    ZonaScreen(appkit::AppContext& ctx, RunningTest& test,
               const std::function<void()>& result_stored)
        : appkit::AppScreen(ctx), test_(test), result_stored_(result_stored) {}

    void build(platform::Group& view) override;
    void exit() override;

  private:
    void store(const std::string& zona);

    RunningTest& test_;
    const std::function<void()>& result_stored_;
};

}  // namespace selftest
