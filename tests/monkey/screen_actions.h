// The monkey's purposeful touches: for each screen (or overlay), the controls a person using it
// would touch, as driver lines (answer and go forward, yes and no, add and delete a therapy, turn
// the wheel, type a label, scroll the archive). Random touches alone seldom finish a test or save a
// therapy; these lead the session through the self-assessment and the therapy screens.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "session.h"

namespace monkey {

// The lines of one such touch on what is shown now, or none when nothing of the table applies
// (a transition runs, or no control it names is visible).
std::vector<std::string> screen_action(std::mt19937_64& rng, Session& session);

}  // namespace monkey
