// The pollen service's model: family level classes, trends, the seasons of every region (peaks in
// the months the monitoring network sees them, December almost empty), determinism, and the
// week the report covers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "service/pollen/civil_date.h"
#include "service/pollen/regions.h"
#include "service/pollen/season_model.h"
#include "service/pollen/taxa.h"
#include "service/pollen/weekly_report.h"

namespace pollini {
namespace {

// Checks the model from its class limits up to the finished report. Levels and trends are tried on
// hand-picked tenths, seasons by searching daily_grains for peaks and by reading weekly means, and
// weekly_report by recomputing its figures with the same functions. The tests name taxa, while the
// model takes their position in taxa(), which this lookup finds. An unknown name is recorded as a
// failure but still returns 0, so the test goes on with the first taxon instead of indexing out of
// range.
std::size_t taxon_named(std::string_view name) {
    for (std::size_t t = 0; t < kTaxonCount; ++t) {
        if (taxa()[t].name == name) return t;
    }
    ADD_FAILURE() << "no taxon " << name;
    return 0;
}

Date day(const char* text) {
    return *parse_date(text);
}

TEST(LevelClasses, EachFamilysBoundariesInTenths) {
    struct Case {
        const char* taxon;
        int below_low, low, medium, high;  // tenths: last value of level 0, first of 1, 2, 3
    };
    // Each limit is the first value of its class: for betulla 159 tenths is still level 1 and 160
    // is level 2. For artemisia and ambrosio a single tenth is already level 1, so their level 0
    // holds nothing but zero.
    const Case cases[] = {
        {"betulla", 5, 6, 160, 500},    {"alnus", 5, 6, 160, 500},
        {"nocciolo", 5, 6, 160, 500},   {"carpini", 5, 6, 160, 500},
        {"artemisia", 0, 1, 50, 250},   {"ambrosio", 0, 1, 50, 250},
        {"fagacea", 9, 10, 200, 400},   {"graminacea", 5, 6, 100, 300},
        {"oleacea", 5, 6, 50, 250},     {"parietaria", 19, 20, 200, 700},
        {"cipresso", 39, 40, 300, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taxon);
        std::size_t t = taxon_named(c.taxon);
        EXPECT_EQ(level_of(t, 0), 0);
        EXPECT_EQ(level_of(t, c.below_low), 0);
        EXPECT_EQ(level_of(t, c.low), 1);
        EXPECT_EQ(level_of(t, c.medium - 1), 1);
        EXPECT_EQ(level_of(t, c.medium), 2);
        EXPECT_EQ(level_of(t, c.high - 1), 2);
        EXPECT_EQ(level_of(t, c.high), 3);
        // The top class has no upper end.
        EXPECT_EQ(level_of(t, 100000), 3);
    }
}

TEST(LevelClasses, TaxaInReplyOrder) {
    const char* order[] = {"betulla",   "alnus",      "nocciolo", "carpini",
                           "artemisia", "ambrosio",   "fagacea",  "graminacea",
                           "oleacea",   "parietaria", "cipresso"};
    // Levels, tenths and trends are all indexed by a taxon's position, so changing the order would
    // attach figures to the wrong names. The sizes must agree first, to keep order[t] within its
    // array.
    ASSERT_EQ(taxa().size(), std::size(order));
    for (std::size_t t = 0; t < kTaxonCount; ++t) EXPECT_EQ(taxa()[t].name, order[t]);
}

TEST(Trend, TenPercentEitherWay) {
    struct Case {
        int previous, current, trend;
    };
    // A change of exactly ten percent still counts as steady: 100 to 110 gives 0, and 111 gives 1.
    // From 0 there is no percentage to take, so 0 to 1 is a rise and 0 to 0 is steady.
    const Case cases[] = {
        {100, 110, 0}, {100, 111, 1}, {100, 90, 0},  {100, 89, -1}, {0, 0, 0},
        {0, 1, 1},     {1, 0, -1},    {500, 500, 0}, {10, 12, 1},   {10, 8, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trend_of(c.previous, c.current), c.trend) << c.previous << " -> " << c.current;
    }
}

// The middle day of the fortnight (fifteen days) with the most pollen of the year, so the day's
// weather does not move the peak.
Date peak_of(std::size_t region, std::size_t taxon, int year) {
    Date first = day((std::to_string(year) + "-01-01").c_str());
    // Below any sum of grains, so the first window is taken even if it is all zeros.
    double best = -1;
    Date best_day = first;
    // d is the middle day, with January 1 as 0. Running from 7 to 357 keeps each window within
    // days 0 to 364, so no day of a neighbouring year is added in.
    for (int d = 7; d < 358; ++d) {
        double sum = 0;
        for (int k = -7; k <= 7; ++k) {
            sum += daily_grains(region, taxon, first + std::chrono::days{d + k});
        }
        // Of equal sums the earliest is kept.
        if (sum > best) {
            best = sum;
            best_day = first + std::chrono::days{d};
        }
    }
    return best_day;
}

unsigned month_of(Date date) {
    return static_cast<unsigned>(std::chrono::year_month_day{date}.month());
}

TEST(SeasonModel, PeaksInTheirMonthsInEveryRegion) {
    struct Case {
        const char* taxon;
        std::set<unsigned> months;
    };
    // Where a row allows several months, the peak may fall in different ones from region to
    // region. Parietaria has no row: its long season is tested by its weekly levels instead.
    const Case cases[] = {
        {"cipresso", {2, 3}},  {"nocciolo", {1, 2, 3}}, {"alnus", {1, 2, 3}},   {"betulla", {4}},
        {"carpini", {4}},      {"fagacea", {4, 5}},     {"graminacea", {5, 6}}, {"oleacea", {5, 6}},
        {"artemisia", {8, 9}}, {"ambrosio", {8, 9}},
    };
    for (int year : {2025, 2026}) {
        for (std::size_t r = 0; r < kRegionCount; ++r) {
            for (const Case& c : cases) {
                Date peak = peak_of(r, taxon_named(c.taxon), year);
                EXPECT_TRUE(c.months.count(month_of(peak)))
                    << c.taxon << " in " << regions()[r].code << " peaks on " << format_date(peak);
            }
        }
    }
}

TEST(SeasonModel, PellitoryFromSpringToAutumn) {
    std::size_t parietaria = taxon_named("parietaria");
    for (std::size_t r = 0; r < kRegionCount; ++r) {
        // Every week from mid-April to mid-October reaches at least the low class.
        for (Date monday = monday_of(day("2026-04-15")); monday < day("2026-10-15");
             monday += std::chrono::days{7}) {
            // The first Monday is April 13 and the last October 12, which makes 27 weeks. Level 1
            // begins at 20 tenths for this taxon, so no week may average below that.
            EXPECT_GE(level_of(parietaria, weekly_mean_tenths(r, parietaria, monday)), 1)
                << regions()[r].code << " week of " << format_date(monday);
        }
    }
}

TEST(SeasonModel, DecemberAlmostEverythingAbsent) {
    for (std::size_t r = 0; r < kRegionCount; ++r) {
        // The report also holds the week before, so December 3, a Thursday, reaches back to
        // Monday, November 23.
        for (const char* date : {"2026-12-03", "2026-12-10", "2026-12-17", "2025-12-10"}) {
            WeeklyReport report = weekly_report(r, day(date));
            int present = 0;
            for (std::size_t t = 0; t < kTaxonCount; ++t) {
                EXPECT_LE(report.current.levels[t], 1) << regions()[r].code << " " << date;
                // A taxon counts once if it shows in either week. Being present in both does not
                // use up the allowance of one twice.
                if (report.current.levels[t] > 0 || report.previous.levels[t] > 0) ++present;
            }
            EXPECT_LE(present, 1) << regions()[r].code << " " << date;
        }
    }
}

TEST(SeasonModel, AlpsLaterThanTheSouth) {
    std::size_t birch = taxon_named("betulla");
    std::size_t cypress = taxon_named("cipresso");
    for (std::size_t t : {birch, cypress}) {
        Date alps = peak_of(*region_index("TAA"), t, 2026);
        Date sicily = peak_of(*region_index("SIC"), t, 2026);
        // The difference is signed, so the peak in TAA has to come more than ten days after the
        // one in SIC, not merely far from it.
        EXPECT_GT((alps - sicily).count(), 10) << taxa()[t].name;
    }
}

TEST(SeasonModel, SameRegionAndDateSameValuesOthersDiffer) {
    std::size_t grasses = taxon_named("graminacea");
    Date may = day("2026-05-20");
    std::size_t lom = *region_index("LOM");
    double value = daily_grains(lom, grasses, may);
    EXPECT_GT(value, 0.0);
    // Doubles are compared exactly on purpose: the same region, taxon and day must give the same
    // value on every call, so a random source or a clock inside the model would fail here.
    EXPECT_EQ(daily_grains(lom, grasses, may), value);
    EXPECT_NE(daily_grains(lom, grasses, may + std::chrono::days{1}), value);
    EXPECT_NE(daily_grains(*region_index("VEN"), grasses, may), value);
    EXPECT_EQ(report_json(weekly_report(lom, may)), report_json(weekly_report(lom, may)));
}

TEST(WeeklyReport, WeekIsTheMondayAndFiguresFollowTheClasses) {
    std::size_t lom = *region_index("LOM");
    // 2026-05-20 is a Wednesday; every day of that week gives the same report.
    WeeklyReport wednesday = weekly_report(lom, day("2026-05-20"));
    EXPECT_EQ(format_date(wednesday.monday), "2026-05-18");
    // The Monday and the Sunday of that week are its two ends. The 25th, checked after the loop,
    // is the next Monday and has to give another report.
    for (const char* other : {"2026-05-18", "2026-05-24"}) {
        EXPECT_EQ(report_json(weekly_report(lom, day(other))), report_json(wednesday)) << other;
    }
    EXPECT_NE(report_json(weekly_report(lom, day("2026-05-25"))), report_json(wednesday));
    for (std::size_t t = 0; t < kTaxonCount; ++t) {
        EXPECT_EQ(wednesday.previous.tenths[t], weekly_mean_tenths(lom, t, day("2026-05-11")));
        EXPECT_EQ(wednesday.current.tenths[t], weekly_mean_tenths(lom, t, day("2026-05-18")));
        // Levels and trends must follow from the rounded tenths that are stored, not from finer
        // means, so that a figure and its class agree at a boundary.
        EXPECT_EQ(wednesday.previous.levels[t], level_of(t, wednesday.previous.tenths[t]));
        EXPECT_EQ(wednesday.current.levels[t], level_of(t, wednesday.current.tenths[t]));
        EXPECT_EQ(wednesday.trend[t],
                  trend_of(wednesday.previous.tenths[t], wednesday.current.tenths[t]));
    }
}

TEST(WeeklyReport, DatesAcrossTheYear) {
    struct Case {
        const char* date;
        const char* monday;
    };
    // The first row goes back over the new year. The second is a Sunday, six days after its
    // Monday, with a leap day in between. The last is a Monday and stays as it is.
    const Case cases[] = {{"2026-01-01", "2025-12-29"},
                          {"2024-03-03", "2024-02-26"},
                          {"2024-02-29", "2024-02-26"},
                          {"2026-12-28", "2026-12-28"}};
    for (const Case& c : cases) EXPECT_EQ(format_date(monday_of(day(c.date))), c.monday);
    EXPECT_EQ(day_of_year(day("2026-01-01")), 1);
    // Days count from 1, so the last day of a leap year is 366.
    EXPECT_EQ(day_of_year(day("2024-12-31")), 366);
    // The first two have the right form but name no real day. "20260101xx" and "+026-01-01" have
    // the ten characters of a good date, so checking the length alone would let them through, and
    // the sign must not be read as part of a number.
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-1-01", "2026/01/01", "20260101xx", "",
                            "2026-01-01T", "+026-01-01"}) {
        EXPECT_FALSE(parse_date(bad)) << bad;
    }
}

}  // namespace
}  // namespace pollini
