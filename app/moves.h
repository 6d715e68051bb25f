// Where the home cover and the presentation lead, beside the moves the pages' tables hold.
#pragma once

#include "appkit/app_screen.h"
#include "appkit/screen_ids.h"

namespace app {

namespace screen = appkit::screen;

inline constexpr appkit::Move kCoverToPresentation{screen::kPresentazione, appkit::flip_250()};
inline constexpr appkit::Move kToPrivacyPage{screen::kPrivacy, appkit::slide_left_400()};
// The presentation's button to the privacy page: an object id, the same word as the page's.
inline constexpr const char* kPrivacyButton = "privacy";

}  // namespace app
