// Input from outside the app bounded at its door: push messages from the network, and the
// settings file the app reads. Nothing nested too deeply, too large, not UTF-8 or not a plain file
// gets further than the door, and nothing there crashes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/push_handler.h"
#include "app/respirello.h"
#include "platform/core/settings.h"
#include "platform/notify/push_client.h"
#include "tests/platform/core/outside_file.h"

namespace {

// A document nested `depth` arrays deep around `inner`, built by the parser (which does not
// recurse), never by code that would.
nlohmann::json nested(size_t depth, const std::string& inner = "1") {
    return nlohmann::json::parse(std::string(depth, '[') + inner + std::string(depth, ']'));
}

class PushDoor : public ::testing::Test {
  protected:
    PushDoor() {
        push.init("id", "sender", [this](const std::string& text, const auto& data, bool) {
            ++received;
            if (auto alert = app::alert_for_push(text, data)) shown = alert->message;
        });
        push.on_refused = [this](const std::string& why) { refused = why; };
    }
    platform::PushClient push;
    int received = 0;
    std::string shown, refused;
};

TEST_F(PushDoor, HostileMessagesAreRefusedBeforeAnyoneCopiesOrPrintsThem) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<nlohmann::json> data;
        const char* why;
    };
    const Case cases[] = {
        {"100 KB of nesting", "x", nlohmann::json{{"actionSelected", nested(50000)}},
         "data nested deeper than 16 levels"},
        {"just too deep", "x", nlohmann::json{{"actionSelected", nested(16)}},
         "data nested deeper than 16 levels"},
        {"broken text", "ciao\xFF", std::nullopt, "text that is not UTF-8"},
        {"broken data", "x", nlohmann::json{{"actionSelected", std::string("\xC3(")}},
         "data with a text that is not UTF-8"},
        {"long text", std::string(4097, 'a'), std::nullopt, "text longer than 4096 bytes"},
        {"long data", "x", nlohmann::json{{"actionSelected", std::string(5000, 'a')}},
         "data longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        refused.clear();
        EXPECT_FALSE(push.deliver(c.text, c.data)) << c.name;
        EXPECT_EQ(refused, c.why) << c.name;
    }
    EXPECT_EQ(received, 0);
}

TEST_F(PushDoor, MessagesWithinTheBoundsPass) {
    EXPECT_TRUE(push.deliver("Città", nlohmann::json{{"actionSelected", nested(14)}}));
    EXPECT_EQ(received, 1);
    EXPECT_EQ(shown, "ButtonID:" + std::string(14, '[') + "1" + std::string(14, ']'));
    EXPECT_TRUE(push.deliver(std::string(4096, 'a'), std::nullopt));
    EXPECT_EQ(received, 2);
}

using core_tests::OutsideFile;

TEST_F(OutsideFile, SettingsThatAreNoFileStopStartUpNamingTheFile) {
    for (const std::filesystem::path& path : {std::filesystem::path("/dev/zero"), dir}) {
        const auto settings = platform::Settings::load(path, app::setting_rules());
        const std::string& error = settings.error();
        EXPECT_FALSE(settings);
        EXPECT_EQ(error.rfind("cannot read the settings file " + path.string() + ": ", 0), 0u)
            << error;
    }
}

}  // namespace
