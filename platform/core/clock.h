// Time for the whole app: a Clock gives milliseconds since the Unix epoch. The real clock follows
// the machine; the virtual clock stands still until a test or script moves it. Local calendar time
// always goes through the C library, so the zone and its daylight-saving rules come from TZ.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The last instant this system spells in its dates: 9999-12-31T23:59:59Z. No clock goes past it.
inline constexpr int64_t kLatestSecond = 253'402'300'799;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual int64_t now_ms() const = 0;
    int64_t now_seconds() const { return now_ms() / 1000; }
};

// Wall-clock time at start, then advanced by a steady clock so timers never jump backwards.
class RealClock final : public Clock {
  public:
    RealClock();
    // A real clock that reads start_epoch_ms now and runs on from there.
    explicit RealClock(int64_t start_epoch_ms);
    int64_t now_ms() const override;
    // Moves the clock on at once by ms (the simulator's jump to what is due next).
    void jump(int64_t ms) { start_epoch_ms_ += ms; }

  private:
    int64_t start_epoch_ms_;
    int64_t start_steady_ms_;
};

class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(int64_t start_ms) : now_(start_ms) {}
    int64_t now_ms() const override { return now_; }
    // Moves on by ms (0 or more), stopping at the end of the clock's range rather than wrapping.
    void advance(int64_t ms) {
        if (ms > 0) now_ += std::min(ms, std::numeric_limits<int64_t>::max() - now_);
    }
    void set(int64_t ms) { now_ = ms; }

  private:
    int64_t now_;
};

struct LocalTime {
    int year, month, day, hour, minute, second;  // month 1..12
    int weekday;                                 // 0 = Sunday
};

LocalTime to_local(int64_t epoch_seconds);
// Local wall-clock time to epoch seconds; a skipped time is normalised by the C library and an
// ambiguous one resolves to its first occurrence.
int64_t from_local(int year, int month, int day, int hour, int minute, int second);
// Every instant at which the local wall clock shows that date and time, earliest first: none on a
// day whose clocks skip it (going forward), two on a day that shows it twice (going back).
std::vector<int64_t> local_instants(int year, int month, int day, int hour, int minute, int second);

struct LocalDate {
    int year, month, day;  // month 1..12
    friend bool operator==(const LocalDate&, const LocalDate&) = default;
};
LocalDate local_date(int64_t epoch_seconds);
// The date `days` later (earlier when negative), on the calendar alone.
LocalDate add_days(LocalDate date, int days);

// "YYYY-MM-DDTHH:MM:SS" in local time; nothing when malformed, when that day does not exist
// (2026-02-31) or when the local clock never shows that time (skipped as it goes forward).
std::optional<int64_t> parse_local_iso(const std::string& text);
// "2026-03-29T06:30:10Z"
std::string format_utc_iso(int64_t epoch_seconds);
// The same form read back; nothing unless the text is exactly that form of a real instant.
std::optional<int64_t> parse_utc_iso(const std::string& text);
// Seconds since the epoch of a UTC calendar time (month 1..12, years 1970..9999); nothing when a
// field is out of its range or the day does not exist in that month.
std::optional<int64_t> from_utc(int year, int month, int day, int hour, int minute, int second);
// Makes `zone` (a name of the system's time zone database, such as "Europe/Rome") the local time
// zone of the process; false, changing nothing, when no such zone is installed.
bool set_time_zone(const std::string& zone);
// "20261223-053342" in local time, for file names.
std::string format_local_stamp(int64_t epoch_seconds);

}  // namespace platform
