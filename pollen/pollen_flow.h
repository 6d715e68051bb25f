// The pollen flow as a feature: the choice made so far, owned here and handed to the mode choice,
// the map, the locator and the board; the four screens with their plans; and the script values,
// the choice's and those of the report the board holds.
#pragma once

#include <vector>

#include "appkit/context.h"
#include "appkit/registry.h"
#include "pollen/pollen_choice.h"

namespace pollen {

class BoardScreen;

// The mode choice, the region map, the locator and the board.
const std::vector<appkit::ScreenPlan>& screen_plans();

class PollenFlow {
  public:
    explicit PollenFlow(appkit::AppContext& ctx) : ctx_(ctx) {}

    void register_into(appkit::Registry& registry);

  private:
    void add_script_values(appkit::ScriptValues& values);

    appkit::AppContext& ctx_;
    PollenChoice choice_;
    // The board, once made: it stays for the run, its view built and discarded as it is shown.
    const BoardScreen* board_ = nullptr;
};

}  // namespace pollen
