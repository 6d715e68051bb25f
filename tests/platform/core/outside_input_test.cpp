// Input from outside the app bounded at the platform's door: texts, JSON documents and the files
// the app reads. Nothing nested too deeply, too large, not UTF-8 or not a plain file gets further
// than the door, and nothing there crashes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/core/folders.h"
#include "platform/core/json_bounds.h"
#include "tests/platform/core/outside_file.h"

namespace {

// A document nested `depth` arrays deep around `inner`, built by the parser (which does not
// recurse), never by code that would.
nlohmann::json nested(size_t depth, const std::string& inner = "1") {
    return nlohmann::json::parse(std::string(depth, '[') + inner + std::string(depth, ']'));
}

TEST(Utf8, WellFormedTextOnly) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"Città è però", true},
        {"\xF0\x9F\x98\x80", true},      // U+1F600
        {"\xEF\xBF\xBD", true},          // U+FFFD
        {"\xFF", false},                 // never a UTF-8 byte
        {"\x80", false},                 // a continuation first
        {"\xC3", false},                 // cut short
        {"a\xE2\x82", false},            // cut short at the end
        {"\xC0\xAF", false},             // overlong "/"
        {"\xE0\x80\xAF", false},         // overlong again
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // past U+10FFFF
        {std::string("a\0b", 3), true},  // NUL is a character
    };
    for (const auto& c : cases) EXPECT_EQ(platform::is_utf8(c.text), c.valid) << c.text;
}

TEST(JsonBounds, DepthValuesAndTextsAreCheckedWithoutRecursion) {
    const platform::JsonBounds bounds{16, 1024};
    EXPECT_FALSE(platform::json_outside(nested(16), bounds));
    EXPECT_EQ(platform::json_outside(nested(17), bounds), "nested deeper than 16 levels");
    // Far deeper than any stack could recurse into.
    EXPECT_EQ(platform::json_outside(nested(50000), bounds), "nested deeper than 16 levels");
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 1024; ++i) many.push_back(i);
    EXPECT_EQ(platform::json_outside(many, bounds), "with more than 1024 values");
    nlohmann::json bad_text = {{"a", std::string("\xFF")}};
    EXPECT_EQ(platform::json_outside(bad_text, bounds), "with a text that is not UTF-8");
    nlohmann::json bad_name = {{std::string("\xC3"), 1}};
    EXPECT_EQ(platform::json_outside(bad_name, bounds), "with a name that is not UTF-8");
    // A number printed as null would not read back as itself.
    for (double number :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(platform::json_outside({{"deep", {1, {{"x", number}}}}}, bounds),
                  "with a number that is not finite")
            << number;
    EXPECT_FALSE(platform::json_outside(
        {-0.0, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()},
        bounds));
}

TEST(JsonBounds, PrintingReplacesBrokenTextInsteadOfThrowing) {
    nlohmann::json doc = {{"actionSelected", std::string("ok\xFF")}};
    EXPECT_EQ(platform::dump_json(doc), "{\"actionSelected\":\"ok\xEF\xBF\xBD\"}");
}

using core_tests::OutsideFile;

TEST_F(OutsideFile, OnlyRegularFilesWithinTheLimitAreRead) {
    const auto small = dir / "small";
    std::ofstream(small) << "abc";
    const auto big = dir / "big";
    std::ofstream(big) << std::string(101, 'x');
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        std::optional<std::string> text;
        const char* why;
    };
    const Case cases[] = {
        {small, "abc", ""},
        {big, std::nullopt, "larger than 100 bytes"},
        {dir, std::nullopt, "a folder, not a file"},
        {"/dev/zero", std::nullopt, "not a regular file"},  // read for ever, once
        {fifo, std::nullopt, "not a regular file"},         // waited on for ever, once
        {dir / "missing", std::nullopt, "No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto read = platform::read_file(c.path, 100);
        EXPECT_EQ(read.ok() ? std::optional(*read) : std::nullopt, c.text) << c.path;
        EXPECT_EQ(read.error(), c.why) << c.path;
    }
}

}  // namespace
