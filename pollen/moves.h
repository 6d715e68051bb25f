// Where the pollen screens lead.
#pragma once

#include "appkit/app_screen.h"
#include "appkit/screen_ids.h"

namespace pollen {

namespace screen = appkit::screen;

// The back buttons of the map, the locator and the board return to the mode choice.
inline constexpr appkit::Move kBackToModeChoice{screen::kScelta, appkit::slide_right_400()};
inline constexpr appkit::Move kToRegionMap{screen::kPollini, appkit::slide_left_400()};
inline constexpr appkit::Move kToLocator{screen::kLocazione};
// A region chosen, on the map or from the position.
inline constexpr appkit::Move kToBoard{screen::kManuale, appkit::slide_left_400()};

}  // namespace pollen
