// The local date of the machine's calendar, told cheaply many times a second: the date and the
// instant its day ends are kept, and the calendar is asked again only once that instant has come.
#pragma once

#include <chrono>

#include "service/pollen/civil_date.h"

namespace pollini {

class LocalDay {
  public:
    using Clock = std::chrono::system_clock;

    // The local date at `now`.
    Date at(Clock::time_point now);
    // When the day of the last date told ends (its next local midnight).
    Clock::time_point day_end() const { return end_; }

  private:
    Date date_{};
    Clock::time_point start_{Clock::time_point::max()};
    Clock::time_point end_{Clock::time_point::min()};
};

}  // namespace pollini
