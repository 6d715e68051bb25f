// The remote push messages the simulator's push shortcut sends, in turn: one of each kind the
// app's push handler tells apart.
#pragma once

#include <vector>

#include "simulator/shortcuts.h"

namespace app {

std::vector<simulator::PushSample> push_samples();

}  // namespace app
