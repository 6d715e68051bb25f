#include "platform/core/clock.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

namespace {
int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock()
    : start_epoch_ms_(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count()),
      start_steady_ms_(steady_ms()) {}

RealClock::RealClock(int64_t start_epoch_ms)
    : start_epoch_ms_(start_epoch_ms), start_steady_ms_(steady_ms()) {}

int64_t RealClock::now_ms() const {
    return start_epoch_ms_ + (steady_ms() - start_steady_ms_);
}

LocalTime to_local(int64_t epoch_seconds) {
    std::time_t t = static_cast<std::time_t>(epoch_seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

namespace {
std::tm calendar_fields(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return tm;
}
}  // namespace

int64_t from_local(int year, int month, int day, int hour, int minute, int second) {
    auto shown = local_instants(year, month, day, hour, minute, second);
    if (!shown.empty()) return shown.front();
    // A time the clocks skip: the C library moves it on by the size of the jump.
    std::tm tm = calendar_fields(year, month, day, hour, minute, second);
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

std::vector<int64_t> local_instants(int year, int month, int day, int hour, int minute,
                                    int second) {
    std::tm tm = calendar_fields(year, month, day, hour, minute, second);
    tm.tm_isdst = -1;
    const auto guess = static_cast<int64_t>(std::mktime(&tm));
    // The C library names one instant, or a neighbour for a time that is not shown. Every zone's
    // offsets are whole quarters of an hour and change by at most two hours at once, so the
    // instants that show this time are among the quarters around the guess.
    std::vector<int64_t> out;
    for (int64_t k = -8; k <= 8; ++k) {
        const int64_t t = guess + k * 900;
        const auto lt = to_local(t);
        if (lt.year == year && lt.month == month && lt.day == day && lt.hour == hour &&
            lt.minute == minute && lt.second == second)
            out.push_back(t);
    }
    return out;
}

LocalDate local_date(int64_t epoch_seconds) {
    const auto lt = to_local(epoch_seconds);
    return {lt.year, lt.month, lt.day};
}

LocalDate add_days(LocalDate d, int days) {
    std::tm tm = calendar_fields(d.year, d.month, d.day + days, 12, 0, 0);
    std::time_t t = timegm(&tm);  // the calendar alone, with no zone in the way
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::optional<int64_t> parse_local_iso(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) !=
        6)
        return std::nullopt;
    // Only a day of the calendar (no 31 February), a time of day, and a time the clock shows.
    if (!from_utc(y, mo, d, h, mi, s)) return std::nullopt;
    auto shown = local_instants(y, mo, d, h, mi, s);
    if (shown.empty()) return std::nullopt;
    return shown.front();
}

std::string format_utc_iso(int64_t epoch_seconds) {
    std::time_t t = static_cast<std::time_t>(epoch_seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::optional<int64_t> parse_utc_iso(const std::string& text) {
    int y, mo, d, h, mi, s;
    char zone = 0, tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%c", &y, &mo, &d, &h, &mi, &s, &zone,
                    &tail) != 7 ||
        zone != 'Z')
        return std::nullopt;
    auto epoch = from_utc(y, mo, d, h, mi, s);
    // Only the canonical spelling is taken: "2026-3-2T…" is not a record this system wrote.
    if (!epoch || format_utc_iso(*epoch) != text) return std::nullopt;
    return epoch;
}

std::optional<int64_t> from_utc(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1970 || year > 9999) return std::nullopt;
    std::tm tm = calendar_fields(year, month, day, hour, minute, second);
    const auto epoch = static_cast<int64_t>(timegm(&tm));
    // timegm folds 31 April into 1 May and 24:00 into the next day: only fields that read back the
    // same name a real instant.
    std::time_t t = static_cast<std::time_t>(epoch);
    std::tm back{};
    gmtime_r(&t, &back);
    if (back.tm_year != year - 1900 || back.tm_mon != month - 1 || back.tm_mday != day ||
        back.tm_hour != hour || back.tm_min != minute || back.tm_sec != second)
        return std::nullopt;
    return epoch;
}

std::string format_local_stamp(int64_t epoch_seconds) {
    std::time_t t = static_cast<std::time_t>(epoch_seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace platform

namespace platform {

bool set_time_zone(const std::string& zone) {
    // A name of the database: letters, digits, "_", "+", "-", with "/" between parts that are
    // never "." or "..".
    if (zone.empty() || zone.size() > 64 || zone.front() == '/') return false;
    for (char c : zone)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '+' || c == '-' ||
              c == '/'))
            return false;
    if (zone.find("//") != std::string::npos || zone.back() == '/') return false;
    const char* dir = std::getenv("TZDIR");
    std::filesystem::path file =
        std::filesystem::path(dir && *dir ? dir : "/usr/share/zoneinfo") / zone;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    setenv("TZ", zone.c_str(), 1);
#ifdef __EMSCRIPTEN__
    // The web build's local time is JavaScript's, whose zone is the process's under Node (which
    // reads TZ again when it is set) and the browser's own in a page, where no zone can be set.
    const int set = EM_ASM_INT(
        {
            if (typeof process != 'object' || !process.env) return 0;
            process.env.TZ = UTF8ToString($0);
            return 1;
        },
        zone.c_str());
    if (!set) return false;
#endif
    tzset();
    return true;
}

}  // namespace platform
