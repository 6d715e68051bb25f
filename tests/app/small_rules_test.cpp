// Small rules: what a push message shows, how settings are checked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "app/push_handler.h"
#include "app/respirello.h"
#include "platform/core/settings.h"

namespace {

TEST(PushHandler, AlertByAdditionalData) {
    struct Case {
        const char* data;  // JSON, or nullptr for no data
        bool shows;
        const char* title;
        const char* message;
    };
    // discount is looked at before actionSelected, and null or false counts as not given: "si"
    // wins over "x" and titles the alert Notifica!, while discount false falls through to
    // ButtonID:apri. No data at all still shows the text under Message, but data with neither key,
    // or an array, shows nothing.
    const Case cases[] = {
        {nullptr, true, "Message", "Ciao"},
        {R"({"discount": 1})", true, "Notifica!", "Ciao"},
        {R"({"discount": "si", "actionSelected": "x"})", true, "Notifica!", "Ciao"},
        {R"({"discount": false, "actionSelected": "apri"})", true, "Ok!", "ButtonID:apri"},
        {R"({"actionSelected": 2})", true, "Ok!", "ButtonID:2"},
        {R"({"discount": null})", false, "", ""},
        {R"({"actionSelected": false})", false, "", ""},
        {R"({"other": true})", false, "", ""},
        {R"({})", false, "", ""},
        {R"([1, 2])", false, "", ""},
    };
    for (const auto& c : cases) {
        std::optional<nlohmann::json> data;
        // A null pointer leaves the optional empty, which is a different case from parsed data
        // that is an empty object.
        if (c.data) data = nlohmann::json::parse(c.data);
        auto alert = app::alert_for_push("Ciao", data);
        ASSERT_EQ(alert.has_value(), c.shows) << (c.data ? c.data : "no data");
        // Title and message are compared only when an alert came back; the rows that expect none
        // leave them empty.
        if (alert) {
            EXPECT_EQ(alert->title, c.title);
            EXPECT_EQ(alert->message, c.message);
        }
    }
}

class SettingsFile : public ::testing::Test {
  protected:
    // Writes the text to a temporary file, loads it under the app's rules and deletes it again.
    // The process id in the name keeps test processes running at once apart; within one process
    // each load reuses the same path.
    platform::Result<platform::Settings> load(const std::string& text) {
        auto path = std::filesystem::temp_directory_path() /
                    ("respirello-settings-" + std::to_string(::getpid()) + ".json");
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the load reads it.
        std::ofstream(path) << text;
        auto s = platform::Settings::load(path, app::setting_rules());
        std::filesystem::remove(path);
        return s;
    }
};

TEST_F(SettingsFile, GoodValuesLoad) {
    auto s = load(R"({"push_app_id": "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45",
                      "push_sender_id": "418236590127",
                      "url_servizio_pollini": "http://127.0.0.1:8095",
                      "chiave_servizio_pollini": "45fc6e993c590c519075d3a7b4e4479c"})");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->get("push_sender_id"), "418236590127");
    EXPECT_EQ(s->get("url_servizio_pollini"), "http://127.0.0.1:8095");
}

TEST_F(SettingsFile, AMalformedValueNamesTheSettingButNeverShowsIt) {
    struct Case {
        const char* text;
        const char* names;
        const char* secret;  // a piece of the bad value that must not appear
    };
    // The rows sit close to the good values above: a final Z in the id, 11 digits instead of 12,
    // the sender id as a JSON number instead of a string, a capital C at the key's end, a path
    // after the port. The row without push_sender_id must name the missing setting and still not
    // echo the id that was given.
    const Case cases[] = {
        {R"({"push_app_id": "not-a-uuid-SECRET", "push_sender_id": "418236590127"})", "push_app_id",
         "SECRET"},
        {R"({"push_app_id": "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c4Z", "push_sender_id": "418236590127"})",
         "push_app_id", "3c4Z"},
        {R"({"push_app_id": "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45", "push_sender_id": "41823659012"})",
         "push_sender_id", "41823659012"},
        {R"({"push_app_id": "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45", "push_sender_id": 418236590127})",
         "push_sender_id", "418236590127"},
        {R"({"push_app_id": "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45"})", "push_sender_id",
         "5b0c7d2e"},
        // The pollen service's key: a near miss is named, never shown.
        {R"({"push_app_id": "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45", "push_sender_id": "418236590127",
             "url_servizio_pollini": "http://127.0.0.1:8095",
             "chiave_servizio_pollini": "45fc6e993c590c519075d3a7b4e4479C"})",
         "chiave_servizio_pollini", "4479C"},
        {R"({"push_app_id": "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45", "push_sender_id": "418236590127",
             "url_servizio_pollini": "http://127.0.0.1:8095/SECRET/",
             "chiave_servizio_pollini": "45fc6e993c590c519075d3a7b4e4479c"})",
         "url_servizio_pollini", "SECRET"},
    };
    for (const auto& c : cases) {
        const auto loaded = load(c.text);
        const std::string& error = loaded.error();
        EXPECT_FALSE(loaded) << c.text;
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
        EXPECT_EQ(error.find(c.secret), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST_F(SettingsFile, NotJsonIsRefused) {
    // Only a non-empty error is asked for, so its wording can change freely.
    const auto loaded = load("push_app_id = x");
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(loaded.error().empty());
}

}  // namespace
