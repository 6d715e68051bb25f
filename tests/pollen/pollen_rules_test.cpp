// The pollen client's pure rules: the week text, the request's address, reading a reply of every
// shape, what a row shows for a level and a trend, the settings' checks and console values.
#include <gtest/gtest.h>

#include <string>

#include "pollen/client.h"
#include "pollen/reply.h"
#include "pollen/row_pass.h"
#include "pollen/settings.h"
#include "pollen/week_text.h"

namespace {

using namespace pollen;
using nlohmann::json;

// Checks the functions that turn settings and a service reply into what is requested, shown and
// printed, with no network or screen. read_reply takes a response built by hand, sorts it into a
// kind and fills a report whose week has gone through the rule of week_text. The report keeps
// values, levels and trends as raw JSON or absent, the form that level_column and trend_sign take.
// The setting checks and console_value are tested apart from these, and the tests share no state
// beyond constant reply text.
TEST(WeekText, DayMonthYearFromTheFirstTenCharacters) {
    // The result is characters 9-10, 6-7 and 1-4, joined by two hyphens that stay even when a part
    // is missing: "2026-04-1" has a day of one character and gives "1-04-2026".
    const std::pair<std::string, std::string> cases[] = {
        {"2026-04-13", "13-04-2026"},
        {"2026-04-13T00:00:00Z", "13-04-2026"},  // a time part changes nothing
        {"2026/04/13", "13-04-2026"},            // the separators are not looked at
        {"2026", "--2026"},                      // four characters: two hyphens, then them
        {"2026-0", "-0-2026"},
        {"2026-04-1", "1-04-2026"},
        {"", "--"},
        {"20€6-04-13", "13-04-20€6"},  // characters, not bytes
        {"2026-04-1€", "1€-04-2026"},
    };
    for (const auto& [week, text] : cases) EXPECT_EQ(week_text(week), text) << week;
}

TEST(ReportUrl, TheBaseThePathTheCodeTheKeyAndTheFixedT) {
    // The base is joined as given. is_service_url refuses one that ends in a slash, so the path's
    // own slash is not doubled.
    EXPECT_EQ(report_url("http://127.0.0.1:8095", "LOM", "0123456789abcdef0123456789abcdef"),
              "http://127.0.0.1:8095/floravento/service?loc=LOM&key="
              "0123456789abcdef0123456789abcdef&t=wpt,r");
    // An empty code gives an empty value.
    EXPECT_EQ(report_url("http://h", "", "k"), "http://h/floravento/service?loc=&key=k&t=wpt,r");
    // A code that could change the address is percent-encoded and stays inside loc.
    EXPECT_EQ(report_url("http://h", "LOM&key=x#", "k"),
              "http://h/floravento/service?loc=LOM%26key%3Dx%23&key=k&t=wpt,r");
}

platform::HttpResponse replied(const std::string& body, long status = 200) {
    return platform::HttpReply{status, body};
}

// Both weeks carry values and levels with different first entries (35.0 against 60.7, 2 against
// 3), so a report filled from the wrong week shows.
constexpr const char* kFull =
    R"({"success": true, "data": {"week": "2026-04-13", "locality": "Lombardia",
  "previous_week": {"values": [35.0, 0, 1.5, "n.d.", 0, 0, 0, 0, 0, 0, 90.1],
                    "levels": [2, 0, 1, 3, 0, 0, 0, 0, 0, 0, 3]},
  "current_week": {"values": [60.7], "levels": [3], "trend": [1, 0, -1, 0, 0, 0, 0, 0, 0, 0, -1]}}})";

// The kind follows from the body and not from the HTTP status: a full reply with status 500 is
// Data, an HTML page with 502 is NotAnObject. Refusal needs the JSON boolean false; the text
// "false", the number 0 or no success field still make Data.
TEST(ReadReply, OutcomeKinds) {
    struct Case {
        const char* name;
        platform::HttpResponse response;
        ReplyKind kind;
        // The success field as raw JSON, or nothing when the reply has none or is no object.
        std::optional<json> success;
    };
    const Case cases[] = {
        {"no reply", platform::Error("refused"), ReplyKind::TransportFailure, std::nullopt},
        {"full reply", replied(kFull), ReplyKind::Data, json(true)},
        {"success false", replied(R"({"success": false, "error": "chiave"})", 403),
         ReplyKind::Refusal, json(false)},
        {"success \"false\" is data", replied(R"({"success": "false", "data": {}})"),
         ReplyKind::Data, json("false")},
        {"success 0 is data", replied(R"({"success": 0})"), ReplyKind::Data, json(0)},
        {"no success is data", replied(R"({"data": {"week": "2026-04-13"}})"), ReplyKind::Data,
         std::nullopt},
        {"error status with a JSON body", replied(kFull, 500), ReplyKind::Data, json(true)},
        {"garbage", replied("\x01\x02garbage"), ReplyKind::NotAnObject, std::nullopt},
        {"HTML page", replied("<html><h1>502 Bad Gateway</h1></html>", 502), ReplyKind::NotAnObject,
         std::nullopt},
        {"array", replied("[1, 2, 3]"), ReplyKind::NotAnObject, std::nullopt},
        {"text", replied("\"ok\""), ReplyKind::NotAnObject, std::nullopt},
        {"empty body", replied(""), ReplyKind::NotAnObject, std::nullopt},
        {"truncated JSON", replied(R"({"success": true, "data": {"we)"), ReplyKind::NotAnObject,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = read_reply(c.response);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.success, c.success);
        // Data can come with an empty report too, as {"success": 0} does, so only the other kinds
        // are held to one.
        if (r.kind != ReplyKind::Data) {
            EXPECT_TRUE(r.report.empty());
        }
    }
}

TEST(ReadReply, AFullReplyFillsTheReportAsDelivered) {
    const auto r = read_reply(replied(kFull)).report;
    EXPECT_EQ(r.settimana, "13-04-2026");
    EXPECT_EQ(r.localita, json("Lombardia"));
    EXPECT_EQ(r.valore[0], json(35.0));
    EXPECT_EQ(r.valore[3], json("n.d."));  // stored unchanged, text or number
    EXPECT_EQ(r.livello[0], json(2));      // the previous week's levels...
    EXPECT_EQ(r.trend[0], json(1));        // ...and the current week's trends
    EXPECT_EQ(r.livello[10], json(3));
    EXPECT_EQ(r.trend[10], json(-1));
}

// Each field is read by itself: one of the wrong type is left out and the reply still counts as
// Data.
TEST(ReadReply, WhatAReplyLacksStaysAbsent) {
    struct Case {
        const char* name;
        const char* body;
        // Whether each is present. The week must be a text to be kept, but the locality may be a
        // number: 7 is kept.
        bool week, locality;
        size_t values, levels, trends;  // how many taxa each fills
    };
    const Case cases[] = {
        {"no data", R"({"success": true})", false, false, 0, 0, 0},
        {"data not an object", R"({"data": [1, 2]})", false, false, 0, 0, 0},
        {"week not a text", R"({"data": {"week": 20260413, "locality": 7}})", false, true, 0, 0, 0},
        {"short arrays", R"({"data": {"previous_week": {"values": [1, 2], "levels": [0, 1, 2]},
           "current_week": {"trend": [1]}}})",
         false, false, 2, 3, 1},
        {"long arrays stop at eleven", R"({"data": {"previous_week": {
           "levels": [0,0,0,0,0,0,0,0,0,0,0,3,3,3]}}})",
         false, false, 0, 11, 0},
        {"week objects of the wrong kind", R"({"data": {"previous_week": [1, 2],
           "current_week": "x"}})",
         false, false, 0, 0, 0},
        {"arrays that are objects", R"({"data": {"previous_week": {"levels": {"0": 1}}}})", false,
         false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = read_reply(replied(c.body));
        ASSERT_EQ(r.kind, ReplyKind::Data);
        EXPECT_EQ(r.report.settimana.has_value(), c.week);
        EXPECT_EQ(r.report.localita.has_value(), c.locality);
        // Counts the entries filled from the start and checks that none follows a gap. An entry is
        // filled when it holds a value, even 0: of the fourteen levels in the long case the first
        // eleven, all zeros, are kept and the count is 11.
        auto count = [](const auto& a) {
            size_t n = 0;
            while (n < a.size() && a[n]) ++n;
            for (size_t k = n; k < a.size(); ++k) EXPECT_FALSE(a[k]) << "taxon " << k + 1;
            return n;
        };
        EXPECT_EQ(count(r.report.valore), c.values);
        EXPECT_EQ(count(r.report.livello), c.levels);
        EXPECT_EQ(count(r.report.trend), c.trends);
    }
}

// Both functions get every value, since a level and a trend can be the same number. They match by
// numeric value, so 2.0 is column 2, while true, "2" and 2.5 match nothing. 1e300 must be refused
// without a conversion to int, which cannot hold it.
TEST(RowPass, LevelsAndTrendsComparedAsNumbers) {
    struct Case {
        std::optional<json> value;
        std::optional<int> column;
        std::optional<TrendSign> sign;
    };
    const Case cases[] = {
        {json(0), 0, TrendSign::Steady},
        {json(1), 1, TrendSign::Rising},
        {json(2), 2, std::nullopt},
        {json(3), 3, std::nullopt},
        {json(-1), std::nullopt, TrendSign::Falling},
        {json(4), std::nullopt, std::nullopt},
        {json(2.0), 2, std::nullopt},  // the same number
        {json(1.0), 1, TrendSign::Rising},
        {json(2.5), std::nullopt, std::nullopt},  // a fraction
        {json(0.5), std::nullopt, std::nullopt},
        {json("2"), std::nullopt, std::nullopt},  // a text
        {json("1"), std::nullopt, std::nullopt},
        {json(true), std::nullopt, std::nullopt},
        {json(nullptr), std::nullopt, std::nullopt},
        {json::array({1}), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},  // absent
        {json(1e300), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value->dump() : "absent");
        EXPECT_EQ(level_column(c.value), c.column);
        EXPECT_EQ(trend_sign(c.value), c.sign);
    }
}

TEST(Settings, ServiceAddressAndKey) {
    // Accepted are http or https in lower case, a host name or bracketed IPv6 address, and an
    // optional port from 1 to 65535, leading zeros allowed.
    for (const char* good :
         {"http://127.0.0.1:8095", "https://pollini.example.it", "http://localhost",
          "http://[::1]:8095", "http://a-b.c:1", "http://[::ffff:10.0.0.1]", "http://h:00080",
          "https://x1.y-2.Z3:65535"})
        EXPECT_TRUE(is_service_url(good)) << good;
    // Nothing may follow the host and port, not even a lone slash. A user name, a colon without a
    // port, and host labels that are empty or begin or end with a hyphen are refused too.
    for (const char* bad : {"http://127.0.0.1:8095/",
                            "127.0.0.1:8095",
                            "ftp://h",
                            "http://",
                            "http://h:0",
                            "http://h:65536",
                            "http://h/path",
                            "http://h?x=1",
                            "http://h h",
                            "http://-h",
                            "http://user@h",
                            "",
                            "http://[::1]:",
                            "http://[::1",
                            "http://[]",
                            "http://[g::1]",
                            "http://h.",
                            "http://.h",
                            "http://h..c",
                            "http://h-",
                            "http://:80",
                            "http://h:123456",
                            "http://h:8a",
                            "HTTP://h",
                            "http://h:1:2"})
        EXPECT_FALSE(is_service_url(bad)) << bad;
    EXPECT_TRUE(is_service_key("45fc6e993c590c519075d3a7b4e4479c"));
    // Each breaks one rule: upper case, 31 characters, 33 characters, a letter beyond f, no text.
    for (const char* bad :
         {"45FC6E993C590C519075D3A7B4E4479C", "45fc6e993c590c519075d3a7b4e4479",
          "45fc6e993c590c519075d3a7b4e4479cc", "45fc6e993c590c519075d3a7b4e4479g", ""})
        EXPECT_FALSE(is_service_key(bad)) << bad;
}

TEST(ConsoleValue, TextsAsTheyAreOthersAsJsonNothingThatBreaksALine) {
    EXPECT_EQ(console_value(json("Lombardia")), "Lombardia");
    EXPECT_EQ(console_value(json(false)), "false");
    EXPECT_EQ(console_value(json("false")), "false");
    EXPECT_EQ(console_value(json(35.5)), "35.5");
    EXPECT_EQ(console_value(std::nullopt), "(assente)");
    EXPECT_EQ(console_value(json("a\nb\rc")), "a b c");
    const std::string long_text(500, 'x');
    // The ellipsis comes on top of the limit: 200 bytes and its own three in UTF-8.
    EXPECT_EQ(console_value(json(long_text)).size(), 200u + std::string("…").size());
    // The limit counts bytes: the € fills bytes 200 to 202, so the cut falls inside it. It is
    // dropped whole, which leaves 199 letters and no broken UTF-8.
    EXPECT_EQ(console_value(json(std::string(199, 'x') + "€")), std::string(199, 'x') + "…");
}

TEST(ConsoleValue, TheKeyIsMaskedBeforeTheValueIsCut) {
    // A reply echoing the key where the 200-character cut falls: no piece of it may be left.
    const std::string key = "45fc6e993c590c519075d3a7b4e4479c";
    const std::string pad(190, 'x');
    // Masking shortens the key from 32 characters to 8, so 190 + 8 leaves room for two of the ten
    // y before the cut at 200. Cut first, the text would end in ten characters of the key.
    EXPECT_EQ(console_value(json(pad + key + "yyyyyyyyyy"), key), pad + "********yy…");
    // In the array's JSON the key starts after 195 characters: two for the bracket and quote, 190
    // of padding, three between the texts. The cut at 200 therefore falls where the key stood.
    const auto in_json = console_value(json::array({pad, key}), key);
    EXPECT_EQ(in_json.find("45fc6e99"), std::string::npos) << in_json;
    EXPECT_EQ(console_value(json(key), key), "********");
    // In pieces too, also where the cut falls.
    EXPECT_EQ(console_value(json("Milano 45fc-6e99-3c59"), key), "Milano ********");
    // The 19 characters of key and hyphens become eight, then the space and one y fill the 200.
    EXPECT_EQ(console_value(json(pad + "45fc-6e99-3c59-0c51 yyyy"), key), pad + "******** y…");
    // With no key given, nothing is masked.
    EXPECT_EQ(console_value(json(key)), key);
}

}  // namespace
