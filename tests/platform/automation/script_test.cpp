// How scripts are read: words, comments and quoted strings, and a string left open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/automation/script.h"

namespace {

TEST(Script, WordsCommentsAndQuotedStrings) {
    auto lines = platform::parse_script(
        "# a comment\n"
        "tap avanti   # trailing\n"
        "\n"
        "expect-alert \"Attenzione!\" \"L'utilizzo della APP # non un commento\"\n"
        "tap text=\"Info page\"\n"
        "push \"Ciao \\\"tu\\\"\" {\"discount\": 1}\n");
    ASSERT_TRUE(lines) << lines.error();
    // The comment and the blank line yield nothing, so six source lines leave four. Their numbers
    // still count source lines from 1, which makes the first tap number 2.
    ASSERT_EQ(lines->size(), 4u);
    EXPECT_EQ((*lines)[0].number, 2);
    EXPECT_EQ((*lines)[0].args, (std::vector<std::string>{"avanti"}));
    EXPECT_EQ((*lines)[1].args[1], "L'utilizzo della APP # non un commento");
    EXPECT_EQ((*lines)[2].args[0], "text=Info page");
    // The rest of the line is kept raw, so the JSON after the string still has its own quotes and
    // can be parsed.
    auto q = platform::take_quoted((*lines)[3].rest);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->first, "Ciao \"tu\"");
    EXPECT_EQ(nlohmann::json::parse(q->second)["discount"], 1);
}

TEST(Script, UnterminatedStringNamesItsLine) {
    const auto lines = platform::parse_script("wait 10\nexpect-alert \"Attenzione!\n");
    EXPECT_FALSE(lines);
    // rfind from position 0 can match only at the start, so the message must begin with "2:".
    EXPECT_EQ(lines.error().rfind("2:", 0), 0u) << lines.error();
}

}  // namespace
