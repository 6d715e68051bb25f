// What must hold after every step of a monkey session, whatever the steps were. Each check names
// itself in its failure ("tab bar: …"), so shrinking keeps to the same fault.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/automation/driver.h"
#include "platform/host.h"

namespace monkey {

class Invariants {
  public:
    // The first invariant that does not hold, or nothing.
    std::optional<std::string> check(platform::Host& host, platform::Driver& driver);

  private:
    std::optional<std::string> rows_kept(platform::Host& host);
    std::set<std::string> seen_rows_;  // "table:id" of every row of test and tabella seen so far
    bool accepted_ = false;            // the privacy flag was seen as "letto"
};

}  // namespace monkey
