// When a therapy reminder armed at a given local moment fires, on the local calendar of Rome.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "reminders/next_occurrence.h"

namespace {

using reminders::next_occurrence;
using reminders::time_of_day;
using reminders::TimeOfDay;

// Runs each case in a time zone of its own, and puts the machine's back afterwards.
class InZone : public testing::Test {
  protected:
    void use_zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::optional<std::string> saved_ =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

struct OccurrenceCase {
    const char* name;
    const char* armed;        // local time in Rome (the first showing, when it is shown twice)
    int64_t armed_shift = 0;  // seconds added to that instant, to reach the second showing
    TimeOfDay therapy;
    const char* fires;  // UTC
    int64_t delay;

    friend void PrintTo(const OccurrenceCase& c, std::ostream* out) { *out << c.name; }
};

const OccurrenceCase kCases[] = {
    // An ordinary winter day (UTC+1).
    {"LaterToday", "2026-02-10T07:10:42", 0, {8, 30}, "2026-02-10T07:30:42Z", 4800},
    {"PassedTodayIsTomorrow", "2026-02-10T07:12:05", 0, {7, 11}, "2026-02-11T06:11:05Z", 86340},
    {"MidnightAcrossTheDay", "2026-02-10T23:59:30", 0, {0, 0}, "2026-02-10T23:00:30Z", 60},
    {"LastMinuteOfTheSameDay", "2026-02-10T00:00:10", 0, {23, 59}, "2026-02-10T22:59:10Z", 86340},
    // The minute of arming itself is tomorrow's: the reminder that fires is re-armed within it.
    {"SameMinuteIsTomorrow", "2026-02-10T08:30:42", 0, {8, 30}, "2026-02-11T07:30:42Z", 86400},
    {"SameMinuteAtItsLastSecond", "2026-02-10T08:30:59", 0, {8, 30}, "2026-02-11T07:30:59Z", 86400},
    {"NewYear", "2026-12-31T23:59:30", 0, {0, 0}, "2026-12-31T23:00:30Z", 60},
    {"LeapDay", "2028-02-28T22:00:00", 0, {7, 0}, "2028-02-29T06:00:00Z", 32400},

    // 29 March 2026: at 02:00 the clocks go forward to 03:00.
    {"SpringNightBeforeIsADayOf23Hours",
     "2026-03-28T08:00:05",
     0,
     {8, 0},
     "2026-03-29T06:00:05Z",
     82800},
    {"SpringEveningToMorning",
     "2026-03-28T21:00:00",
     0,
     {7, 0},
     "2026-03-29T05:00:00Z",
     36000 - 3600},
    {"SpringSkippedTimeIsNormalisedForward",
     "2026-03-29T01:30:10",
     0,
     {2, 30},
     "2026-03-29T01:30:10Z",
     3600},
    {"SpringJustBeforeTheJump", "2026-03-29T01:59:00", 0, {3, 0}, "2026-03-29T01:00:00Z", 60},
    // Armed the evening before, a skipped 02:30 is due at 03:30; an entry in between keeps it.
    {"SpringArmedTheEveningBeforeFiresAtTheNormalisedTime",
     "2026-03-28T22:00:00",
     0,
     {2, 30},
     "2026-03-29T01:30:00Z",
     16200},
    {"SpringEntryBeforeTheNormalisedTimeKeepsThatDay",
     "2026-03-29T03:10:00",
     0,
     {2, 30},
     "2026-03-29T01:30:00Z",
     1200},
    {"SpringAtTheNormalisedMinuteIsTomorrow",
     "2026-03-29T03:30:15",
     0,
     {2, 30},
     "2026-03-30T00:30:15Z",
     82800},
    {"SpringAfterTheNormalisedTime",
     "2026-03-29T03:40:00",
     0,
     {2, 30},
     "2026-03-30T00:30:00Z",
     82200},
    {"SpringHourBeforeTheGapHasPassed",
     "2026-03-29T03:10:00",
     0,
     {1, 30},
     "2026-03-29T23:30:00Z",
     80400},
    {"SpringHourAfterTheGapIsToCome",
     "2026-03-29T01:30:00",
     0,
     {3, 30},
     "2026-03-29T01:30:00Z",
     3600},
    {"SpringDayAfterIsOrdinary", "2026-03-29T08:00:00", 0, {8, 0}, "2026-03-30T06:00:00Z", 86400},

    // 25 October 2026: at 03:00 the clocks go back to 02:00, so 02:00-02:59 is shown twice.
    {"AutumnNightBeforeIsADayOf25Hours",
     "2026-10-24T08:00:05",
     0,
     {8, 0},
     "2026-10-25T07:00:05Z",
     90000},
    {"AutumnEveningToMorning",
     "2026-10-24T22:00:00",
     0,
     {8, 0},
     "2026-10-25T07:00:00Z",
     36000 + 3600},
    {"AutumnTwiceShownTimeFiresAtItsFirstShowing",
     "2026-10-25T01:30:20",
     0,
     {2, 30},
     "2026-10-25T00:30:20Z",
     3600},
    {"AutumnDuringTheFirstShowing", "2026-10-25T02:40:00", 0, {2, 50}, "2026-10-25T00:50:00Z", 600},
    // Once the first showing has come, that night has had its reminder.
    {"AutumnDuringTheSecondShowingTheFirstHasPassed",
     "2026-10-25T02:40:00",
     3600,
     {2, 50},
     "2026-10-26T01:50:00Z",
     87000},
    {"AutumnFiredAtTheFirstShowingIsReArmedForTomorrow",
     "2026-10-25T02:30:20",
     0,
     {2, 30},
     "2026-10-26T01:30:20Z",
     90000},
    {"AutumnEntryInTheRepeatedHourAfterTheFirstShowing",
     "2026-10-25T02:10:00",
     3600,
     {2, 30},
     "2026-10-26T01:30:00Z",
     87600},
    {"AutumnEntryInTheFirstShowingBeforeTheTime",
     "2026-10-25T02:10:00",
     0,
     {2, 30},
     "2026-10-25T00:30:00Z",
     1200},
    {"AutumnHourAfterTheRepeatedOne",
     "2026-10-25T02:10:00",
     3600,
     {3, 0},
     "2026-10-25T02:00:00Z",
     3000},
    {"AutumnHourBeforeTheRepeatedOneHasPassed",
     "2026-10-25T02:10:00",
     3600,
     {1, 30},
     "2026-10-26T00:30:00Z",
     84000},
    {"AutumnAfterTheChange", "2026-10-25T03:10:00", 0, {2, 30}, "2026-10-26T01:30:00Z", 84000},
};

class NextOccurrence : public InZone, public testing::WithParamInterface<OccurrenceCase> {};

TEST_P(NextOccurrence, FiresAtTheTherapyMinuteWithTheSecondsOfArming) {
    use_zone("Europe/Rome");
    const auto& c = GetParam();
    auto armed = platform::parse_local_iso(c.armed);
    ASSERT_TRUE(armed.has_value());
    const int64_t now = *armed + c.armed_shift;
    auto got = next_occurrence(now, c.therapy);
    EXPECT_EQ(platform::format_utc_iso(got.fire), c.fires);
    EXPECT_EQ(got.delay, c.delay);
    EXPECT_EQ(got.fire - now, got.delay);
}

INSTANTIATE_TEST_SUITE_P(Rome, NextOccurrence, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(InZone, EveryMinuteOfAChangeDayFiresWithinADayAndAfterNow) {
    use_zone("Europe/Rome");
    for (const char* day : {"2026-03-29T00:00:00", "2026-10-25T00:00:00"}) {
        const int64_t start = *platform::parse_local_iso(day);
        for (int64_t now = start; now < start + int64_t{26} * 3600; now += 7 * 60 + 13) {
            for (int ora = 0; ora < 24; ++ora) {
                auto got = next_occurrence(now, {ora, 17});
                ASSERT_GT(got.fire, now) << day << " +" << now - start << " " << ora;
                ASSERT_LE(got.delay, 25 * 3600) << day << " +" << now - start << " " << ora;
                const auto at = platform::to_local(got.fire);
                // Only the skipped hour moves; every other time is met exactly.
                if (!(at.month == 3 && at.day == 29 && ora == 2)) {
                    ASSERT_EQ(at.hour, ora);
                    ASSERT_EQ(at.minute, 17);
                }
            }
        }
    }
}

// Armed the evening before a change, every therapy time fires once on the change day: an entry
// to the home screen before it comes keeps that instant's minute, one after it moves on to a
// later day, and firing and re-arming at once gives the next day's.
TEST_F(InZone, AnEntryAtAnyMomentOfAChangeDayKeepsOneReminderForThatDay) {
    use_zone("Europe/Rome");
    for (const char* evening : {"2026-03-28T21:00:00", "2026-10-24T21:00:00"}) {
        const int64_t start = *platform::parse_local_iso(evening);
        for (int ora = 0; ora < 24; ++ora) {
            for (int minuti : {0, 10, 30, 59}) {
                const auto due = next_occurrence(start, {ora, minuti}).fire;
                const auto due_day = platform::local_date(due);
                for (int64_t now = start; now < start + int64_t{30} * 3600; now += 5 * 60 + 7) {
                    const auto got = next_occurrence(now, {ora, minuti}).fire;
                    const std::string where = std::string(evening) + " +" +
                                              std::to_string(now - start) + " " +
                                              std::to_string(ora) + ":" + std::to_string(minuti);
                    if (now / 60 < due / 60) {
                        ASSERT_EQ(got / 60, due / 60) << where;
                    } else {
                        const auto day = platform::local_date(got);
                        ASSERT_NE(day, due_day) << where;
                        ASSERT_GT(got, due) << where;
                    }
                }
                // Fired, and re-armed within its minute: the next day's, never the same night's.
                const auto again = next_occurrence(due, {ora, minuti}).fire;
                ASSERT_EQ(platform::local_date(again), platform::add_days(due_day, 1))
                    << evening << " " << ora << ":" << minuti;
            }
        }
    }
}

TEST_F(InZone, StartTimesThatNoClockShowsAreRefused) {
    use_zone("Europe/Rome");
    struct Case {
        const char* text;
        std::optional<const char*> utc;
    };
    const Case cases[] = {
        {"2026-02-31T10:00:00", std::nullopt},  // no such day
        {"2026-04-31T10:00:00", std::nullopt},
        {"2027-02-29T10:00:00", std::nullopt},  // not a leap year
        {"2026-03-29T02:30:00", std::nullopt},  // skipped as the clocks go forward
        {"2026-13-01T10:00:00", std::nullopt},
        {"2026-01-01T24:00:00", std::nullopt},
        {"2028-02-29T10:00:00", "2028-02-29T09:00:00Z"},
        {"2026-03-29T03:00:00", "2026-03-29T01:00:00Z"},
        {"2026-10-25T02:30:00", "2026-10-25T00:30:00Z"},  // shown twice: the first
    };
    for (const auto& c : cases) {
        auto got = platform::parse_local_iso(c.text);
        ASSERT_EQ(got.has_value(), c.utc.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(platform::format_utc_iso(*got), *c.utc) << c.text;
        }
    }
}

TEST_F(InZone, ARepeatedTimeHasTwoInstantsAndASkippedOneNone) {
    use_zone("Europe/Rome");
    auto utc = [](const std::vector<int64_t>& v) {
        std::vector<std::string> out;
        out.reserve(v.size());
        for (auto t : v) out.push_back(platform::format_utc_iso(t));
        return out;
    };
    EXPECT_EQ(utc(platform::local_instants(2026, 10, 25, 2, 30, 0)),
              (std::vector<std::string>{"2026-10-25T00:30:00Z", "2026-10-25T01:30:00Z"}));
    EXPECT_TRUE(platform::local_instants(2026, 3, 29, 2, 30, 0).empty());
    EXPECT_EQ(utc(platform::local_instants(2026, 3, 29, 3, 30, 0)),
              std::vector<std::string>{"2026-03-29T01:30:00Z"});
    EXPECT_EQ(platform::add_days({2026, 12, 31}, 1), (platform::LocalDate{2027, 1, 1}));
    EXPECT_EQ(platform::add_days({2028, 3, 1}, -1), (platform::LocalDate{2028, 2, 29}));
}

struct TimeTextCase {
    const char* ora;
    const char* minuti;
    std::optional<int> ora_read, minuti_read;  // nothing when refused
};

TEST(TimeOfDay, ReadsStoredTextAndRefusesWhatIsNoTime) {
    const TimeTextCase cases[] = {
        {"07", "5", 7, 5},   {"00", "0", 0, 0},    {"23", "59", 23, 59}, {"7", "05", 7, 5},
        {"24", "0", {}, {}}, {"12", "60", {}, {}}, {"-1", "0", {}, {}},  {"", "0", {}, {}},
        {"ab", "0", {}, {}}, {"8.5", "0", {}, {}}, {"08", "3x", {}, {}},
    };
    for (const auto& c : cases) {
        auto got = time_of_day(c.ora, c.minuti);
        ASSERT_EQ(got.has_value(), c.ora_read.has_value()) << c.ora << ":" << c.minuti;
        if (got) {
            EXPECT_EQ(got->hour, *c.ora_read);
            EXPECT_EQ(got->minute, *c.minuti_read);
        }
    }
    EXPECT_TRUE(time_of_day(21, 0).has_value());
    EXPECT_FALSE(time_of_day(21, -1).has_value());
}

}  // namespace
