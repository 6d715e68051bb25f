// The monkey's random events, as driver script lines: taps, presses, drags and flings at random
// points and on random visible controls, double taps, waits of random length, pushes (broken ones
// too), deliveries, restarts (also after days closed), alerts dismissed, position answers, jumps to
// screens. Every line it makes is one the driver accepts in the state it was made for.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "session.h"

namespace monkey {

// The lines of the next event (a press comes with its release).
std::vector<std::string> next_event(std::mt19937_64& rng, Session& session);

}  // namespace monkey
