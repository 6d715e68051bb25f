// respirello's command line: every option read as given, every refusal said as the user sees it
// (after "respirello: "), the checks in their order, and the host's options each option leads to.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using app::Options;
using Args = std::vector<std::string>;

// --- Reading the options -------------------------------------------------------------------------

struct ValueOption {
    const char* name;
    // A pointer to member, so that a loop can read the field of any option from a parsed result.
    std::string Options::*member;
};
// Four tests loop over this table. An option added here is checked for its unset value, its own
// field, its missing-value refusal and its place in the usage text.
const ValueOption kValueOptions[] = {
    {"--device", &Options::device},
    {"--screen", &Options::screen},
    {"--model", &Options::model},
    {"--data-dir", &Options::data_dir},
    {"--now", &Options::now},
    {"--settings", &Options::settings},
    {"--script", &Options::script},
    {"--position", &Options::position},
    {"--open", &Options::open},
    {"--resources", &Options::resources},
    {"--notifications", &Options::notifications},
    {"--tz", &Options::tz},
    {"--http-timeouts", &Options::http_timeouts},
};

struct Flag {
    const char* name;
    bool Options::*member;
};
// The help option is not listed, because it ends the reading instead of only setting a field; it
// has a test of its own.
const Flag kFlags[] = {
    {"--headless", &Options::headless},
    {"--list-devices", &Options::list_devices},
    {"--stats", &Options::stats},
    {"--no-location", &Options::no_location},
};

TEST(CommandLine, NothingGivenIsTheDefaultPhoneInTheWindow) {
    const auto o = app::parse_command_line({});
    // Stops the test here on a refusal, since the lines below read the parsed options.
    ASSERT_TRUE(o) << o.error();
    EXPECT_FALSE(o->help);
    for (const auto& flag : kFlags) EXPECT_FALSE((*o).*flag.member) << flag.name;
    for (const auto& option : kValueOptions) {
        // The device is the only one of these options with a default; the others start as empty
        // strings, which the later checks treat as not given.
        const std::string unset = std::string(option.name) == "--device" ? "iphone5" : "";
        EXPECT_EQ((*o).*option.member, unset) << option.name;
    }
}

// The value is no valid device, time or position, yet it is accepted: reading only stores the
// text, and host_options() judges it later.
TEST(CommandLine, EachOptionWithAValueSetsItsOwnAndNothingElse) {
    for (const auto& option : kValueOptions) {
        SCOPED_TRACE(option.name);
        const auto o = app::parse_command_line({option.name, "given value"});
        ASSERT_TRUE(o) << o.error();
        for (const auto& other : kValueOptions) {
            const std::string unset = std::string(other.name) == "--device" ? "iphone5" : "";
            // Comparing the member pointers finds the option's own field; each other field must
            // still hold its unset value, so a value stored in the wrong field fails here.
            EXPECT_EQ((*o).*other.member, other.member == option.member ? "given value" : unset)
                << other.name;
        }
        for (const auto& flag : kFlags) EXPECT_FALSE((*o).*flag.member) << flag.name;
    }
}

TEST(CommandLine, EachFlagSetsItselfAlone) {
    for (const auto& flag : kFlags) {
        SCOPED_TRACE(flag.name);
        const auto o = app::parse_command_line({flag.name});
        ASSERT_TRUE(o) << o.error();
        // The expected value is true only where the two member pointers are the same, so a flag
        // that also sets another one is caught.
        for (const auto& other : kFlags)
            EXPECT_EQ((*o).*other.member, other.member == flag.member) << other.name;
    }
}

// The first --device takes "--headless" as its value, so the flag stays false, and "ipad" then
// replaces that value. The empty string after --now is a value too, and giving --stats twice is no
// error.
TEST(CommandLine, AValueIsTakenAsItStandsAndTheLastOneCounts) {
    // What follows an option that takes a value is its value, even when it looks like an option.
    const auto o = app::parse_command_line(
        {"--device", "--headless", "--now", "", "--device", "ipad", "--stats", "--stats"});
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->device, "ipad");
    EXPECT_FALSE(o->headless);
    EXPECT_EQ(o->now, "");
    EXPECT_TRUE(o->stats);
}

TEST(CommandLine, UnknownOptionsAndMissingValuesAreRefusedNamingThem) {
    // Arguments are read left to right and the first problem is the one reported: --bogus is
    // refused before the --help after it is reached, and before the --screen that lacks a value.
    // Names are matched whole and by case, so "--device=ipad" is one unknown name and "--Headless"
    // is not the flag.
    const struct {
        Args args;
        const char* line;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"extra"}, "unknown option extra"},
        {{"--headless", "--Headless"}, "unknown option --Headless"},
        {{"--device=ipad"}, "unknown option --device=ipad"},
        {{"--bogus", "--help"}, "unknown option --bogus"},
        {{"--headless", "--device"}, "--device needs a value"},
        {{"--device", "ipad", "--bogus", "--screen"}, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        const auto o = app::parse_command_line(c.args);
        EXPECT_FALSE(o) << c.line;
        EXPECT_EQ(o.error(), c.line);
    }
    for (const auto& option : kValueOptions) {
        // The option stands last, so nothing is left to be its value; the flag before it shows
        // that the refusal names the right argument.
        const auto o = app::parse_command_line({"--stats", option.name});
        EXPECT_FALSE(o) << option.name;
        EXPECT_EQ(o.error(), std::string(option.name) + " needs a value");
    }
}

// Nothing after the help option is judged: neither the unknown "--bogus" nor the "--screen"
// without a value causes a refusal. What stands before it is still read as usual.
TEST(CommandLine, HelpEndsTheReadingWhereverItStands) {
    for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"--help", "--bogus"},
                             Args{"--device", "ipad", "-h", "--screen"}}) {
        const auto o = app::parse_command_line(args);
        ASSERT_TRUE(o) << o.error();
        EXPECT_TRUE(o->help);
    }
    // The usage names every option.
    const std::string usage = app::kUsage;
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins.
    EXPECT_EQ(usage.rfind("usage: respirello ", 0), 0u);
    EXPECT_EQ(usage.back(), '\n');
    // The space after the name keeps a longer option that begins the same way from counting as
    // this one.
    for (const auto& option : kValueOptions)
        EXPECT_NE(usage.find(std::string(option.name) + " "), std::string::npos) << option.name;
    for (const auto& flag : kFlags)
        EXPECT_NE(usage.find(flag.name), std::string::npos) << flag.name;
}

TEST(CommandLine, TheDeviceTableListsEveryProfileInColumns) {
    const std::string table = app::device_table();
    EXPECT_EQ(table.rfind("device             model            pixels\n", 0), 0u) << table;
    // The leading line break ties the match to a whole row, so the column widths are checked as
    // well as the words.
    EXPECT_NE(table.find("\niphone5            iPhone           640x1136\n"), std::string::npos)
        << table;
    size_t lines = 0;
    for (char c : table) lines += c == '\n';
    // One line for each profile and one for the header, with a line break after the last row too.
    EXPECT_EQ(lines, platform::device_profiles().size() + 1);
}

// The window's refusal names the two ways round it and repeats the program path it was given; the
// headless one has only the cause to tell.
TEST(CommandLine, ABackendThatCannotStartIsSaidWithTheWayOut) {
    EXPECT_EQ(app::backend_refusal(true, "No available video device", "build/respirello"),
              "cannot start the headless backend: No available video device");
    EXPECT_EQ(app::backend_refusal(false, "no display", "build/respirello"),
              "cannot open the simulator window (no display); run headless with --headless "
              "--script FILE, or under a virtual display: xvfb-run -a build/respirello");
}

// --- Checking them into the host's options -------------------------------------------------------

// The process's time zone and home are the command line's to set: each test gets them back.
class HostOptions : public testing::Test {
  protected:
    // Saves the variables before changing any of them. HOME then points into a fresh folder, so a
    // per-user data folder found by a test lies inside it and goes away with it.
    void SetUp() override {
        // The value is copied into a string, since a later setenv() may invalidate the pointer. A
        // variable that was not set stays empty here, so that TearDown() removes it instead of
        // setting it to "".
        for (auto& [name, saved] : saved_)
            if (const char* value = std::getenv(name)) saved = value;
        // mkdtemp() writes the name it chose over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/respirello-command-line-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        setenv("HOME", dir_.c_str(), 1);
        // If set, it would take the place of the default data folder under HOME.
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        for (const auto& [name, saved] : saved_)
            if (saved)
                setenv(name, saved->c_str(), 1);
            else
                unsetenv(name);
        // Makes the C library read the restored TZ; without it, later tests could go on with the
        // zone of this one.
        tzset();
        // With an error code the removal reports a failure instead of throwing, so a leftover
        // folder does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The arguments with the build's resources and a data folder of the test's own, as a run from
    // the build folder has them.
    Args with_folders(Args args) const {
        // Put in front, because the last value of an option counts: a test can still give its own
        // --data-dir or --resources.
        args.insert(args.begin(), {"--resources", RESPIRELLO_RESOURCE_DIR, "--data-dir", data()});
        return args;
    }
    std::string data() const { return (dir_ / "data").string(); }

    // Runs both stages as the program would. The "not read: " prefix keeps a refusal of the parser
    // from passing for one of host_options(), whose lines the tests compare in full.
    platform::Result<platform::HostOptions> checked(const Args& args) const {
        const auto o = app::parse_command_line(with_folders(args));
        if (!o) return platform::Error("not read: " + o.error());
        return app::host_options(*o);
    }

    std::filesystem::path dir_;
    // The variables that SetUp() saves and TearDown() restores. A test that changes another one
    // has to add it here, or the change reaches the tests after it.
    std::pair<const char*, std::optional<std::string>> saved_[3] = {
        {"TZ", std::nullopt}, {"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};
};

// These lines are compared in full, so a change of wording in the program has to be made here as
// well.
const char* const kTz = "--tz takes a zone of the system's time zone database, e.g. Europe/Rome";
const char* const kScreen = "--screen takes WIDTHxHEIGHT in pixels, e.g. 720x1280";
const char* const kNow =
    "--now takes a local time the clock shows, as YYYY-MM-DDTHH:MM:SS (a day of the calendar, not "
    "a time skipped as the clocks go forward)";
const char* const kNotifications = "--notifications takes ask, allow or deny";
const char* const kPosition = "--position takes LAT,LON in degrees, e.g. 45.4642,9.19";
const char* const kExclusive = "--position and --no-location exclude each other";
const char* const kTimeouts = "--http-timeouts takes CONNECT_MS,IDLE_MS[,TOTAL_MS] (1 to 600000)";
const char* const kNoSettings =
    "cannot read the settings file /nonexistent.json: No such file or directory";

TEST_F(HostOptions, EachMalformedValueIsRefusedWithItsLine) {
    // Each list breaks one rule: a missing, zero, negative or trailing part, a day that is not in
    // the calendar, a latitude above 90, or a time-out just outside its range, such as 0 or
    // 600001. Names are matched by case, so "Allow" is refused. With --no-location the clash is
    // reported even for "--position bad", so it is checked before the position is read.
    const struct {
        Args args;
        const char* line;
    } cases[] = {
        {{"--tz", "Nowhere/City"}, kTz},
        {{"--tz", "../../etc/passwd"}, kTz},
        {{"--screen", "720x"}, kScreen},
        {{"--screen", "0x1280"}, kScreen},
        {{"--screen", "720x-1"}, kScreen},
        {{"--screen", "720x1280x"}, kScreen},
        {{"--screen", "abc"}, kScreen},
        {{"--device", "nope"}, "no device named nope (see --list-devices)"},
        {{"--device", ""}, "no device named  (see --list-devices)"},
        {{"--settings", "/nonexistent.json"}, kNoSettings},
        {{"--now", "garbage"}, kNow},
        {{"--now", "2026-02-30T09:00:00"}, kNow},
        {{"--tz", "Europe/Rome", "--now", "2026-03-29T02:30:00"}, kNow},  // skipped at 02:00
        {{"--notifications", "maybe"}, kNotifications},
        {{"--notifications", "Allow"}, kNotifications},
        {{"--position", "45,9", "--no-location"}, kExclusive},
        {{"--no-location", "--position", "bad"}, kExclusive},
        {{"--position", "bad"}, kPosition},
        {{"--position", "91,9"}, kPosition},
        {{"--http-timeouts", "1"}, kTimeouts},
        {{"--http-timeouts", "1,2,3,4"}, kTimeouts},
        {{"--http-timeouts", "0,2"}, kTimeouts},
        {{"--http-timeouts", "600001,1"}, kTimeouts},
        {{"--http-timeouts", "1,,2"}, kTimeouts},
        {{"--http-timeouts", "1,2,"}, kTimeouts},
        {{"--http-timeouts", "1x,2"}, kTimeouts},
        {{"--http-timeouts", "-1,2"}, kTimeouts},
        {{"--http-timeouts", "bad"}, kTimeouts},
    };
    for (const auto& c : cases) {
        const auto h = checked(c.args);
        EXPECT_FALSE(h) << c.line;
        EXPECT_EQ(h.error(), c.line);
    }
}

TEST_F(HostOptions, TheFirstRefusalInTheOrderOfTheChecksIsTheOneSaid) {
    // Each case has two faults and gives the one checked later first, so the order of the
    // arguments cannot explain the result. Together they fix the order: zone before screen, then
    // device, settings, start time, notifications, position and time-outs, each before the next.
    const struct {
        Args args;
        const char* line;
    } cases[] = {
        {{"--screen", "0x0", "--tz", "Nowhere/City"}, kTz},
        {{"--settings", "/nonexistent.json", "--device", "nope"},
         "no device named nope (see --list-devices)"},
        {{"--now", "garbage", "--settings", "/nonexistent.json"}, kNoSettings},
        {{"--notifications", "maybe", "--now", "garbage"}, kNow},
        {{"--position", "bad", "--notifications", "maybe"}, kNotifications},
        {{"--http-timeouts", "bad", "--position", "bad"}, kPosition},
    };
    for (const auto& c : cases) EXPECT_EQ(checked(c.args).error(), c.line);
}

TEST_F(HostOptions, WithoutAPerUserFolderTheDataFolderMustBeGiven) {
    // SetUp() has already removed XDG_DATA_HOME, so without HOME there is nothing to derive a
    // per-user folder from. The test calls the parser itself because checked() would add a
    // --data-dir.
    unsetenv("HOME");
    const auto o = app::parse_command_line({"--resources", RESPIRELLO_RESOURCE_DIR});
    ASSERT_TRUE(o);
    EXPECT_EQ(app::host_options(*o).error(),
              "no per-user folder for the app's data; pass --data-dir DIR");
    // An empty --data-dir is none given.
    const auto empty =
        app::parse_command_line({"--data-dir", "", "--resources", RESPIRELLO_RESOURCE_DIR});
    ASSERT_TRUE(empty);
    EXPECT_EQ(app::host_options(*empty).error(),
              "no per-user folder for the app's data; pass --data-dir DIR");
}

TEST_F(HostOptions, NothingGivenIsTheDefaultPhoneInTheWindowOnTheMachinesClock) {
    const auto h = checked({});
    ASSERT_TRUE(h) << h.error();
    // The expected phone is looked up in the profile table, so the test holds the default's name
    // but not its details.
    const auto iphone5 = platform::find_device("iphone5");
    ASSERT_TRUE(iphone5);
    EXPECT_EQ(h->device.name, iphone5->name);
    EXPECT_EQ(h->device.model, iphone5->model);
    EXPECT_EQ(h->folders.resources, std::filesystem::path(RESPIRELLO_RESOURCE_DIR));
    EXPECT_EQ(h->folders.device, std::filesystem::path(data()));
    EXPECT_EQ(h->folders.documents, std::filesystem::path(data()) / "Documents");
    EXPECT_FALSE(h->settings.get("url_servizio_pollini").empty());  // settings.json beside it
    EXPECT_FALSE(h->headless);
    EXPECT_FALSE(h->virtual_clock);
    // No start time is set, which leaves the clock at the machine's own time.
    EXPECT_FALSE(h->start_ms);
    EXPECT_FALSE(h->record_frame_times);
    EXPECT_EQ(h->app_name, "Respirello");
    EXPECT_EQ(h->notification_answer, platform::NotificationAnswer::Ask);
    ASSERT_TRUE(h->position);  // Milan, Piazza del Duomo
    EXPECT_DOUBLE_EQ(h->position->lat, 45.4642);
    EXPECT_DOUBLE_EQ(h->position->lon, 9.19);
    // The expected limits are those of a default-constructed object, so a new platform default
    // needs no change here.
    const platform::HttpLimits platform_limits;
    EXPECT_EQ(h->http_limits.connect_timeout_ms, platform_limits.connect_timeout_ms);
    EXPECT_EQ(h->http_limits.idle_timeout_ms, platform_limits.idle_timeout_ms);
    EXPECT_EQ(h->http_limits.total_timeout_ms, platform_limits.total_timeout_ms);
    const std::filesystem::path geo = std::filesystem::path(RESPIRELLO_RESOURCE_DIR) / "geo";
    EXPECT_EQ(h->boundaries.file, geo / "italy-provinces.geojson");
    EXPECT_EQ(h->boundaries.territory, geo / "italy-territory.geojson");
    EXPECT_EQ(h->boundaries.country, "Italia");
    EXPECT_EQ(h->boundaries.country_code, "IT");
}

TEST_F(HostOptions, TheDataFolderIsThePerUserOneUnlessGiven) {
    // Not read through checked(), which would give a data folder and hide the default.
    const auto o = app::parse_command_line({"--resources", RESPIRELLO_RESOURCE_DIR});
    ASSERT_TRUE(o);
    const auto h = app::host_options(*o);
    ASSERT_TRUE(h) << h.error();
    // The slash at the end matters: path comparison goes element by element, and "a/" has an empty
    // last element that "a" lacks.
    EXPECT_EQ(h->folders.device, dir_ / ".local/share/Respirello/respirello/");
}

TEST_F(HostOptions, TheDeviceIsAProfileOrAnyScreen) {
    const auto ipad = platform::find_device("ipad");
    ASSERT_TRUE(ipad);
    // The model can be replaced on its own: the iPad keeps its name and pixels but reports
    // "Android". A screen size alone makes a device named "custom" with the model "Android",
    // unless --model says otherwise.
    const struct {
        Args args;
        platform::DeviceProfile device;
    } cases[] = {
        {{"--device", "ipad"}, *ipad},
        {{"--device", "ipad", "--model", "Android"},
         {ipad->name, "Android", ipad->pixel_width, ipad->pixel_height}},
        {{"--screen", "720x1280"}, {"custom", "Android", 720, 1280}},
        {{"--screen", "1080x1920", "--model", "iPhone"}, {"custom", "iPhone", 1080, 1920}},
        // A screen given makes the profile's name unused, however wrong.
        {{"--device", "nope", "--screen", "480x800"}, {"custom", "Android", 480, 800}},
    };
    for (const auto& c : cases) {
        const auto h = checked(c.args);
        ASSERT_TRUE(h) << h.error();
        EXPECT_EQ(h->device.name, c.device.name);
        EXPECT_EQ(h->device.model, c.device.model);
        EXPECT_EQ(h->device.pixel_width, c.device.pixel_width);
        EXPECT_EQ(h->device.pixel_height, c.device.pixel_height);
    }
}

// The same clock time gives different instants by zone. On 28 March, the day before its clocks go
// forward, Rome is one hour ahead of UTC, so 09:00 is 08:00 UTC; New York in July is four hours
// behind, so 09:00 is 13:00 UTC. The second case gives --now before --tz, and the zone still
// applies.
TEST_F(HostOptions, TheTimeZoneIsSetBeforeTheStartTimeIsRead) {
    const auto rome = checked({"--tz", "Europe/Rome", "--now", "2026-03-28T09:00:00"});
    ASSERT_TRUE(rome) << rome.error();
    EXPECT_EQ(rome->start_ms, 1'774'684'800'000);  // 08:00 UTC
    const auto new_york = checked({"--now", "2026-07-01T09:00:00", "--tz", "America/New_York"});
    ASSERT_TRUE(new_york) << new_york.error();
    EXPECT_EQ(new_york->start_ms, 1'782'910'800'000);  // 13:00 UTC
    // The zone stays in the process's environment after the call, which is why the fixture saves
    // and restores TZ.
    EXPECT_STREQ(std::getenv("TZ"), "America/New_York");
}

TEST_F(HostOptions, HeadlessRunsAreAllowedNotificationsAndScriptsAVirtualClock) {
    // An answer given by name wins over the default, which is Allow when headless and Ask in the
    // window; an empty one counts as not given. The virtual clock needs both --headless and
    // --script: a script in the window runs on the real clock.
    const struct {
        Args args;
        platform::NotificationAnswer answer;
        bool headless, virtual_clock;
    } cases[] = {
        {{}, platform::NotificationAnswer::Ask, false, false},
        {{"--headless"}, platform::NotificationAnswer::Allow, true, false},
        {{"--headless", "--script", "a.script"}, platform::NotificationAnswer::Allow, true, true},
        {{"--script", "a.script"}, platform::NotificationAnswer::Ask, false, false},
        {{"--notifications", ""}, platform::NotificationAnswer::Ask, false, false},
        {{"--notifications", "ask", "--headless"}, platform::NotificationAnswer::Ask, true, false},
        {{"--notifications", "allow"}, platform::NotificationAnswer::Allow, false, false},
        {{"--notifications", "deny"}, platform::NotificationAnswer::Deny, false, false},
        {{"--notifications", "deny", "--headless"},
         platform::NotificationAnswer::Deny,
         true,
         false},
    };
    for (const auto& c : cases) {
        const auto h = checked(c.args);
        ASSERT_TRUE(h) << h.error();
        EXPECT_EQ(h->notification_answer, c.answer);
        EXPECT_EQ(h->headless, c.headless);
        EXPECT_EQ(h->virtual_clock, c.virtual_clock);
    }
}

TEST_F(HostOptions, ThePositionTheStatsAndTheTimeOuts) {
    const auto bologna = checked({"--position", "44.4949,11.3426", "--stats"});
    ASSERT_TRUE(bologna) << bologna.error();
    ASSERT_TRUE(bologna->position);
    EXPECT_DOUBLE_EQ(bologna->position->lat, 44.4949);
    EXPECT_DOUBLE_EQ(bologna->position->lon, 11.3426);
    EXPECT_TRUE(bologna->record_frame_times);

    // An empty --position is none given, so it does not clash with --no-location.
    const auto nowhere = checked({"--no-location", "--position", ""});
    ASSERT_TRUE(nowhere) << nowhere.error();
    EXPECT_FALSE(nowhere->position);

    // The numbers are read as connect, idle and total. With two of them the total keeps the
    // platform's default, and with an empty value all three do. 600000 is the largest value taken;
    // the refusals above try 600001.
    const struct {
        const char* given;
        int64_t connect, idle, total;
    } timeouts[] = {
        {"1,2", 1, 2, platform::HttpLimits{}.total_timeout_ms},
        {"1,2,3", 1, 2, 3},
        {"600000,600000,600000", 600'000, 600'000, 600'000},
        {"", platform::HttpLimits{}.connect_timeout_ms, platform::HttpLimits{}.idle_timeout_ms,
         platform::HttpLimits{}.total_timeout_ms},
    };
    for (const auto& t : timeouts) {
        const auto h = checked({"--http-timeouts", t.given});
        ASSERT_TRUE(h) << t.given << ": " << h.error();
        EXPECT_EQ(h->http_limits.connect_timeout_ms, t.connect) << t.given;
        EXPECT_EQ(h->http_limits.idle_timeout_ms, t.idle) << t.given;
        EXPECT_EQ(h->http_limits.total_timeout_ms, t.total) << t.given;
    }
}

}  // namespace
