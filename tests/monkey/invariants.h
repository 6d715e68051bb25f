// What must hold after every step of a monkey session, whatever the steps were. Each check names
// itself in its failure ("tab bar: …"), so shrinking keeps to the same fault.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/automation/driver.h"
#include "platform/host.h"

namespace monkey {

class Invariants {
  public:
    // The first invariant that does not hold after `line` ran, or nothing.
    std::optional<std::string> check(platform::Host& host, platform::Driver& driver,
                                     const std::string& line);

  private:
    std::optional<std::string> check_shown(platform::Host& host, platform::Driver& driver);
    std::optional<std::string> rows_kept(platform::Host& host, const std::string& line);
    std::optional<std::string> results_stored(platform::Host& host, const std::string& line);
    std::set<std::string> seen_rows_;  // "table:id" of every row of test and tabella seen so far
    bool accepted_ = false;            // the privacy flag was seen as "letto"
    // What the previous check saw: the screen and overlay shown, the therapies in stored order,
    // the number of results and of test moments (-1 before the first look).
    std::string screen_, overlay_;
    std::vector<std::string> therapies_;
    long results_ = -1, tests_ = -1;
};

}  // namespace monkey
