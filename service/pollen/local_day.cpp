#include "service/pollen/local_day.h"

#include <ctime>

namespace pollini {

Date LocalDay::at(Clock::time_point now) {
    if (now >= start_ && now < end_) return date_;
    const std::time_t seconds = Clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    date_ = Date{std::chrono::year{local.tm_year + 1900} /
                 std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
                 std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    // The day's first and last instants by the local calendar (mktime settles daylight saving).
    std::tm midnight = local;
    midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
    midnight.tm_isdst = -1;
    std::tm next = midnight;
    next.tm_mday += 1;
    const std::time_t first = std::mktime(&midnight), last = std::mktime(&next);
    start_ = Clock::from_time_t(first);
    end_ = Clock::from_time_t(last);
    if (now < start_ || now >= end_) {
        // A calendar that cannot say (a skipped midnight): ask again at the next request.
        start_ = now;
        end_ = now;
    }
    return date_;
}

}  // namespace pollini
