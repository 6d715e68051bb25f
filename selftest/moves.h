// Where the self-assessment's screens lead, beside the moves its question table holds (forward,
// yes and no).
#pragma once

#include "appkit/app_screen.h"
#include "appkit/screen_ids.h"

namespace selftest {

// From a question to the next one, or to the result.
inline constexpr platform::Transition kQuestionMove = appkit::slide_left_400();
// The result's back button starts a new test.
inline constexpr appkit::Move kResultToNewTest{appkit::screen::kFirstQuestion,
                                               appkit::slide_right_400()};
// The archive's back button returns to the therapy list.
inline constexpr appkit::Move kArchiveBack{appkit::screen::kNotifica, appkit::slide_right_400()};

}  // namespace selftest
