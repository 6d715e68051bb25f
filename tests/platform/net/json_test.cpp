// Decoding outside JSON: every text gives a value or "not JSON", bounded in size and depth, and
// checked access gives nothing where the shape differs.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/json.h"

namespace {

using namespace platform;

std::string nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(Json, DecodesOrSaysNotJson) {
    struct Case {
        std::string text;
        bool json;
    };
    const Case cases[] = {
        {R"({"success": true, "data": {"week": "2026-04-13"}})", true},
        {"[1, 2, 3]", true},
        {"\"a text\"", true},
        {"42", true},
        {"", false},
        {"   ", false},
        {"<html><body><h1>502 Bad Gateway</h1></body></html>", false},
        {R"({"success": true, "data": {"week": "2026-)", false},  // truncated
        {"{\"a\": 1} trailing", false},
        {std::string("\x89PNG\r\n\x1a\n\0\0", 10), false},
        {"{\"bad\": \"\xff\xfe\"}", false},  // not UTF-8
        {"{\"a\": NaN}", false},
        {nested(64), true},
        {nested(65), false},
        {R"({"s": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})",
         true},
        {R"({"s": "\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_EQ(decode_json(c.text).has_value(), c.json);
    }
}

TEST(Json, RefusesTextsOverTheLimitsBeforeParsing) {
    const std::string text = "\"" + std::string(100, 'a') + "\"";
    EXPECT_TRUE(decode_json(text, {102, 64}));
    EXPECT_FALSE(decode_json(text, {101, 64}));
    EXPECT_TRUE(decode_json(nested(3), {100, 3}));
    EXPECT_FALSE(decode_json(nested(4), {100, 3}));
    // Far deeper than any stack would take, refused at once.
    EXPECT_FALSE(decode_json(nested(200'000)));
}

TEST(Json, CheckedAccessGivesNothingWhereTheShapeDiffers) {
    auto v = decode_json(R"({"data": {"levels": [0, 1, "2"]}, "n": 3})");
    ASSERT_TRUE(v);
    const auto* data = json_member(*v, "data");
    ASSERT_TRUE(data);
    const auto* levels = json_member(*data, "levels");
    ASSERT_TRUE(levels);
    EXPECT_EQ(*json_element(*levels, 1), 1);
    EXPECT_EQ(*json_element(*levels, 2), "2");
    EXPECT_EQ(json_element(*levels, 3), nullptr);
    EXPECT_EQ(json_member(*v, "missing"), nullptr);
    EXPECT_EQ(json_member(*json_member(*v, "n"), "x"), nullptr);  // a number has no members
    EXPECT_EQ(json_element(*data, 0), nullptr);                   // an object is no array
}

}  // namespace
