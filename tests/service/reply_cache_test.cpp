// The replies kept by the service's threads: every answer from the cache is the answer the service
// would compute afresh, whatever came before it (a new day, a refused key after an accepted one,
// another region, the week's next day); a report is made once per region and day and released
// with its prepared response; the local day ends at local midnight, daylight saving included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "service/pollen/local_day.h"
#include "service/pollen/reply_cache.h"

namespace pollini {
namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
// Differs from kKey in the last character only, so a comparison that stops early would wrongly
// accept it.
constexpr const char* kOtherKey = "0123456789abcdef0123456789abcdee";

// The parsed result is dereferenced unchecked, so the text must be a valid date.
Date day(const char* text) {
    return *parse_date(text);
}

// std::nullopt stands for a parameter that is absent from the request.
Request get(std::optional<std::string_view> loc, std::optional<std::string_view> key,
            std::optional<std::string_view> t = "wpt,r") {
    return Request{"GET", kServicePath, loc, key, t, false};
}

TEST(ReplyCache, EveryAnswerIsTheOneComputedAfreshWhateverCameBefore) {
    const AcceptedKeys keys = AcceptedKeys::of({kKey});
    // Holds the prepared replies not yet released: the first callback inserts, the second erases.
    // Both callbacks capture by reference, so the set and the counter are declared outside the
    // cache's scope and outlive it.
    std::set<void*> prepared;
    int made = 0;
    {
        ReplyCache cache(
            keys,
            [&](const Reply& r) {
                void* p = new Reply(r);
                prepared.insert(p);
                ++made;
                return p;
            },
            [&](void* p) {
                // erase returns 1 only for a pointer still held, so a second release of the same
                // reply fails here.
                EXPECT_EQ(prepared.erase(p), 1u);
                delete static_cast<Reply*>(p);
            });
        struct Step {
            const char* what;
            Request request;
            Date today;
        };
        // The order matters, since one cache serves the steps in turn and each meets what the
        // earlier ones left. A refused key right after an accepted one, for instance, must not get
        // the report just kept for that region and day.
        const Step steps[] = {
            {"a report", get("LOM", kKey), day("2026-04-15")},
            {"the same again", get("LOM", kKey), day("2026-04-15")},
            {"a key not accepted, same region and day", get("LOM", kOtherKey), day("2026-04-15")},
            {"no key", get("LOM", std::nullopt), day("2026-04-15")},
            {"another region", get("SIC", kKey), day("2026-04-15")},
            {"the first region, the next week", get("LOM", kKey), day("2026-04-20")},
            {"a refused key on the new day", get("LOM", kOtherKey), day("2026-04-20")},
            {"back to the first day", get("LOM", kKey), day("2026-04-15")},
            {"another type", get("LOM", kKey, "wpt"), day("2026-04-15")},
            {"an unknown region", get("XYZ", kKey), day("2026-04-15")},
            {"no region", get(std::nullopt, kKey), day("2026-04-15")},
            {"a new year", get("SIC", kKey), day("2027-01-01")},
            {"another method",
             {"POST", kServicePath, "LOM", kKey, "wpt,r", false},
             day("2027-01-01")},
            {"a body", {"GET", kServicePath, "LOM", kKey, "wpt,r", true}, day("2027-01-01")},
            {"another path", {"GET", "/other", "LOM", kKey, "wpt,r", false}, day("2027-01-01")},
        };
        for (const auto& step : steps) {
            // The expected reply is computed without the cache, from the same request, keys and
            // day.
            const Reply fresh = answer(step.request, keys, step.today);
            const ReplyCache::Entry e = cache.reply(step.request, step.today);
            EXPECT_EQ(e.reply->status, fresh.status) << step.what;
            EXPECT_EQ(e.reply->body, fresh.body) << step.what;
            // What the HTTP side prepared is of this very reply.
            ASSERT_TRUE(prepared.count(e.prepared)) << step.what;
            EXPECT_EQ(static_cast<Reply*>(e.prepared)->body, fresh.body) << step.what;
        }
        // LOM and SIC on the 15th, LOM on the 20th, LOM on the 15th again, SIC on 1 January.
        EXPECT_EQ(cache.reports_made(), 5u);
    }
    EXPECT_TRUE(prepared.empty()) << "every prepared reply released with the cache";
    // Refusals add one prepared reply per kind, not one per request: the refused key comes up on
    // two days without raising the count.
    EXPECT_EQ(made, static_cast<int>(Refusal::Count) + 5);
}

TEST(ReplyCache, AReportIsMadeOncePerRegionAndDay) {
    const AcceptedKeys keys = AcceptedKeys::of({kKey});
    ReplyCache cache(keys, nullptr, nullptr);
    // The regions alternate, so a cache that kept only the latest one would make 150 reports
    // instead of 3.
    for (int i = 0; i < 50; ++i)
        for (const char* loc : {"ABR", "VEN", "LOM"})
            cache.reply(get(loc, kKey), day("2026-04-15"));
    EXPECT_EQ(cache.reports_made(), 3u);
    cache.reply(get("ABR", kKey), day("2026-04-16"));
    // The repeat on the new day must reuse the report made one line above, so the count rises by
    // one, not two.
    cache.reply(get("ABR", kKey), day("2026-04-16"));
    EXPECT_EQ(cache.reports_made(), 4u);
}

TEST(LocalDay, TheDateChangesAtLocalMidnightAndNotBefore) {
    const char* saved = std::getenv("TZ");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    const std::string before = saved ? saved : "";
    setenv("TZ", "Europe/Rome", 1);
    tzset();
    auto at = [](int y, int mo, int d, int h, int mi, int s) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        // -1 lets mktime work out whether daylight saving applies, so the cases can be written in
        // plain wall-clock time.
        t.tm_isdst = -1;
        return LocalDay::Clock::from_time_t(std::mktime(&t));
    };
    struct Case {
        const char* what;
        LocalDay::Clock::time_point when;
        const char* date;
    };
    // These times are converted under the zone set above, so the table must come after tzset. In
    // Rome 29 March 2026 lasts 23 hours and 25 October 25, so adding 24 hours to a midnight would
    // miss the next one.
    const Case cases[] = {
        {"noon", at(2026, 4, 15, 12, 0, 0), "2026-04-15"},
        {"a second before midnight", at(2026, 4, 15, 23, 59, 59), "2026-04-15"},
        {"midnight", at(2026, 4, 16, 0, 0, 0), "2026-04-16"},
        {"the night the clocks go forward", at(2026, 3, 29, 1, 59, 59), "2026-03-29"},
        {"its evening", at(2026, 3, 29, 23, 59, 59), "2026-03-29"},
        {"the day after it", at(2026, 3, 30, 0, 0, 1), "2026-03-30"},
        {"the night the clocks go back", at(2026, 10, 25, 23, 59, 59), "2026-10-25"},
        {"back a year", at(2025, 12, 31, 23, 0, 0), "2025-12-31"},
    };
    // One object takes the cases in turn, so a day kept from the previous case must be dropped
    // once the time leaves it, also backwards, as in the last case.
    LocalDay local;
    for (const auto& c : cases) {
        EXPECT_EQ(format_date(local.at(c.when)), c.date) << c.what;
        // The end is exclusive: at midnight exactly it must already be the following midnight.
        EXPECT_GT(local.day_end(), c.when) << c.what;
        EXPECT_LE(local.day_end() - c.when, std::chrono::hours(25)) << c.what;
    }
    // An unset TZ differs from an empty one, so it is removed rather than set to ""; tests run
    // later in this process then see the zone they started with.
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace pollini
