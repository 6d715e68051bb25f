// Shrinking a failing monkey session: the shortest prefix that fails, then as few of its events as
// still fail the same way, so the replay is short enough to read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "session.h"

namespace monkey {

// Lines that still fail as `failure` did (the same invariant), at most `trials` replays spent.
std::vector<std::string> shrink(const Start& start, std::vector<std::string> lines,
                                const Failure& failure, const std::filesystem::path& resources,
                                int trials = 400);

// The part of a failure that names what broke ("tab bar", "database", "the driver refused ...").
std::string failure_kind(const std::string& what);

}  // namespace monkey
