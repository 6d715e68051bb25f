// The automation driver against a small app: every argument checked, failures naming their
// line, input during transitions, the tolerant forms, and input the driver must survive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_app.h"
#include "platform/automation/driver.h"
#include "platform/host.h"
#include "platform/widget/radio_kit.h"
#include "test_files.h"

namespace {

using driver_test::FakeApp;

class DriverTest : public ::testing::Test {
  protected:
    DriverTest() {
        platform::HostOptions o;
        o.device = *platform::find_device("iphone5");
        o.folders = platform::make_folders(RESPIRELLO_RESOURCES, dir.path());
        o.settings = platform::Settings::from_values({});
        o.virtual_clock = true;
        o.start_ms = 1'790'000'000'000;
        o.echo_console = false;
        auto backend = platform::make_headless_backend(o.device);
        host = std::make_unique<platform::Host>(std::move(o), std::move(*backend),
                                                [this](platform::Runtime& rt) {
                                                    auto a = std::make_unique<FakeApp>(rt);
                                                    app = a.get();
                                                    return a;
                                                });
        host->launch();
        driver = std::make_unique<platform::Driver>(*host);
    }

    // Runs the script; returns what the driver printed on failure ("" when it passed).
    std::string run(const std::string& script) {
        testing::internal::CaptureStderr();
        int rc = driver->run_text(script, "t.script");
        std::string err = testing::internal::GetCapturedStderr();
        // A pass prints nothing; a failure always says why.
        EXPECT_EQ(rc == 0, err.empty()) << script << "\n" << err;
        return err;
    }

    data_test::TempDir dir;
    std::unique_ptr<platform::Host> host;
    std::unique_ptr<platform::Driver> driver;
    FakeApp* app = nullptr;
};

struct Case {
    const char* script;
    const char* failure;  // a part of the message; nullptr when the script passes
};

// Each malformed line fails the script with its line number and what was wrong.
TEST_F(DriverTest, MalformedArgumentsFailNamingTheLine) {
    const Case cases[] = {
        {"wait abc", "t.script:2: expected a time in ms (a whole number from 0 to"},
        {"wait -100000", "found \"-100000\""},
        {"wait 10.5", "a time in ms"},
        {"wait 9223372036854775807", "a time in ms"},
        {"wait 99999999999999999999", "a time in ms"},
        {"wait", "1 argument(s) for wait, found 0"},
        {"wait 10 20", "1 argument(s) for wait, found 2"},
        {"restart 9223372036854775807", "a closed time in ms"},
        {"restart -1", "a closed time in ms"},
        {"expect-view uno maybe", "yes or no for expect-view, found \"maybe\""},
        {"expect-view nessuno no", "a screen named nessuno, found none by that name"},
        {"drag go nan nan", "a distance across (a finite number"},
        {"drag go 0 inf", "a distance down"},
        {"drag go 1e400 0", "a distance across"},
        {"drag go 0x10 0", "a distance across"},
        {"tap at=1,nan", "a selector at=X,Y with two finite numbers"},
        {"tap at=1", "a selector at=X,Y"},
        {"tap at=1,2,3", "a selector at=X,Y"},
        {"tap at=400,10", "a point inside the content area (0 to 320, 0 to 568) for tap"},
        {"tap row=0", "row=N with N from 1"},
        {"tap row=x/delete", "row=N with N from 1"},
        {"tap row=1/", "row=N/ID"},
        {"expect-hidden txt=\"Avanti\"", "a selector (an object id"},
        {"expect-hidden \"go go\"", "a selector (an object id"},
        {"expect-visible image=", "image=PATH with a path"},
        {"expect-count go many", "a count (a whole number"},
        {"expect-count go -1", "a count"},
        {"expect-bounds go 50 50 100 abc", "a height"},
        {"expect-pending x", "a number of notifications"},
        {"expect-notification 0 {}", "a position"},
        {"expect-badge 1x", "a badge number or none"},
        {"set-badge -3", "a badge number or none"},
        {"expect-selected box perhaps", "yes or no"},
        {"expect-selected go no", "go with a selected state, found a rect without one"},
        {"expect-state taps", "a JSON value"},
        {"expect-state taps [1,", "a JSON value"},
        {"expect-alert a b c", "0 to 2 argument(s) for expect-alert, found 3"},
        {"dismiss now", "0 argument(s) for dismiss, found 1"},
        {"quit now", "0 argument(s) for quit"},
        {"try", "a command after try"},
        {"try tap go", "a command with a try form (deliver-next, dismiss), found \"tap\""},
        {"try dismiss now", "no arguments for try dismiss"},
        {"tapp go", "a known command, found \"tapp\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string err = run(std::string("wait 0\n") + c.script + "\n");
        EXPECT_NE(err.find("t.script:2: expected "), std::string::npos) << err;
        EXPECT_NE(err.find(c.failure), std::string::npos) << err;
        host->restart();
    }
}

TEST_F(DriverTest, WellFormedLinesHold) {
    const char* script = R"(expect-view uno yes
expect-view due no
expect-visible go
expect-count go 1
expect-bounds go 50 50 100 40
expect-text text="Avanti" "Avanti"
expect-visible image="assets/avanti.png"
expect-image pic "assets/avanti.png"
expect-image box "assets/checkbox_off.png"
expect-selected box no
tap box
expect-selected box yes
expect-image box "assets/checkbox_on.png"
expect-count image="assets/checkbox_on.png" 1
expect-hidden image="assets/nessuna.png"
tap image="assets/avanti.png"
expect-pending 0
expect-badge none
set-badge 3
expect-badge 3
wait +10
)";
    EXPECT_EQ(run(script), "");
}

// A tap on a named control while a transition runs would be dropped: the line fails instead;
// wait-idle runs until the transition is over.
TEST_F(DriverTest, InputOnANamedControlDuringATransitionFails) {
    // The button slides out with its screen: still visible, but the finger would be dropped.
    std::string err = run("tap go\ntap go\n");
    EXPECT_NE(err.find("t.script:2: expected tap go taken, found input ignored: a transition is "
                       "running"),
              std::string::npos)
        << err;
    host->restart();
    for (const char* form : {"press go", "drag go 10 0", "double-tap go"}) {
        err = run(std::string("tap go\n") + form + "\n");
        EXPECT_NE(err.find("found input ignored: a transition is running"), std::string::npos)
            << form << ": " << err;
        host->restart();
    }
    EXPECT_EQ(run("tap go\nwait-idle\nexpect-screen due\ntap back\nwait-idle\nexpect-state taps 2\n"
                  "expect-screen uno\n"),
              "");
}

// A point is always touched as a finger would be: during a transition and where nothing lies.
TEST_F(DriverTest, APointIsAlwaysTouched) {
    EXPECT_EQ(
        run("tap at=300,500\ntap go\ntap at=100,70\ndrag at=10,10 5 5\npress at=1,1\nrelease\n"
            "wait-idle\nexpect-state taps 1\n"),
        "");
}

TEST_F(DriverTest, WaitIdleGivesUpOnARunningAnimation) {
    host->runtime().loop.animate([](int64_t) { return true; });
    std::string err = run("wait-idle\n");
    EXPECT_NE(err.find("t.script:1: expected the app idle within 10000 ms, found an animation "
                       "running"),
              std::string::npos)
        << err;
}

TEST_F(DriverTest, TryFormsDoNothingWhenThereIsNothingToActOn) {
    EXPECT_NE(run("dismiss\n").find("an alert to dismiss, found none"), std::string::npos);
    host->restart();
    EXPECT_NE(run("deliver-next\n").find("a pending notification for deliver-next, found none"),
              std::string::npos);
    host->restart();
    EXPECT_EQ(run("try dismiss\ntry deliver-next\nexpect-no-alert\n"), "");
    host->restart();
    host->runtime().alerts.show("Titolo", "Messaggio");
    EXPECT_EQ(run("expect-alert \"Titolo\"\ntry dismiss\nexpect-no-alert\n"), "");
}

// quit ends the launch; a later line fails unless restart opens a new one first.
TEST_F(DriverTest, NothingButRestartRunsAfterQuit) {
    std::string err = run("quit\nexpect-screen uno\n");
    EXPECT_NE(err.find("t.script:2: expected a running app for expect-screen, found it closed "
                       "(quit ended the launch; restart opens a new one)"),
              std::string::npos)
        << err;
    host->restart();
    EXPECT_EQ(run("tap go\nquit\nrestart\nexpect-screen uno\nexpect-state taps 0\n"), "");
}

// Invalid UTF-8 fails the line that holds it, except in a push, whose bytes reach the app as they
// are; nothing the driver prints or dumps throws on such bytes.
TEST_F(DriverTest, InvalidUtf8FailsTheLineButAPushDeliversItsBytes) {
    EXPECT_NE(run("wait 0\nexpect-alert \"\xff\"\n")
                  .find("t.script:2: expected UTF-8 text, found a byte that is not UTF-8 at "
                        "column 15"),
              std::string::npos);
    host->restart();
    EXPECT_NE(run("expect-console \"\xc3\x28\"\n").find("not UTF-8"), std::string::npos);
    host->restart();
    EXPECT_NE(run("expect-text text=\"\xed\xa0\x80\" \"x\"\n").find("not UTF-8"),
              std::string::npos);
    host->restart();
    EXPECT_NE(run("push \"ciao\" {\"a\": \"\xff\"}\n").find("a JSON value"), std::string::npos);
    host->restart();
    // The push channel gets the bytes unchanged: it passes UTF-8 on to the app byte for byte and
    // refuses the rest itself; the line holds either way.
    auto file = dir.path() / "tree.json";
    EXPECT_EQ(run("push \"caff\xc3\xa8\" null\nexpect-state push_hex \"63616666c3a8\"\n"
                  "push \"\xff\xfe\" null\nexpect-state push_hex \"63616666c3a8\"\n"
                  "expect-state refused_push \"text that is not UTF-8\"\ndump " +
                  file.string() + "\n"),
              "");
    EXPECT_TRUE(std::filesystem::exists(file));
    host->restart();
    // A text the app shows with such bytes is dumped and quoted with replacements.
    host->runtime().alerts.show("\xff", "\xfe");
    std::string err = run("dump " + file.string() + "\nexpect-alert \"x\"\n");
    EXPECT_NE(err.find("t.script:2: expected alert titled \"x\", found \"\xef\xbf\xbd\""),
              std::string::npos)
        << err;
}

TEST_F(DriverTest, DeepJsonIsRefusedBeforeItIsParsed) {
    std::string deep(200'000, '[');
    deep += std::string(200'000, ']');
    for (const char* command : {"expect-state taps ", "push \"x\" ", "expect-notification 1 "}) {
        std::string err = run(std::string(command) + deep + "\n");
        EXPECT_NE(err.find("JSON at most 64 levels deep"), std::string::npos) << command;
        host->restart();
    }
    // As deep as allowed still reads.
    std::string fine(64, '[');
    fine += std::string(64, ']');
    EXPECT_NE(run("expect-state taps " + fine + "\n").find("taps = [[[["), std::string::npos);
}

TEST_F(DriverTest, ConsoleChecksFollowTheOrderOfTheLines) {
    host->console().print("uno");
    host->console().print("due");
    EXPECT_EQ(run("expect-no-console \"tre\"\nexpect-console \"uno\"\nexpect-no-console \"uno\"\n"
                  "expect-console \"due\"\n"),
              "");
    host->restart();
    host->console().print("tre");
    std::string err = run("expect-no-console \"tre\"\n");
    EXPECT_NE(err.find("t.script:1: expected no console line \"tre\", found it"), std::string::npos)
        << err;
}

TEST_F(DriverTest, SqlGoesThroughTheAppsHook) {
    EXPECT_EQ(run("sql \"UPDATE t SET a = 1\"\nexpect-sql \"SELECT a\" \"1|SELECT a\"\n"
                  "expect-state statements 2\n"),
              "");
    host->restart();
    EXPECT_NE(run("sql \"fail\"\n")
                  .find("t.script:1: expected the statement to run, found no such "
                        "table: fail"),
              std::string::npos);
    host->restart();
    EXPECT_NE(
        run("expect-sql \"SELECT a\" \"2\"\n").find("expected rows \"2\", found \"1|SELECT a\""),
        std::string::npos);
}

// The dump gives a selected state to what has one, and to nothing else.
TEST_F(DriverTest, DumpMarksSelectedState) {
    auto file = dir.path() / "tree.json";
    ASSERT_EQ(run("tap box\ndump " + file.string() + "\n"), "");
    auto tree = nlohmann::json::parse(data_test::read_bytes(file));
    int with_state = 0;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& n) {
        if (n.contains("selected")) {
            ++with_state;
            EXPECT_EQ(n["id"], "box");
            EXPECT_EQ(n["selected"], true);
        }
        for (const auto& k : n["children"]) visit(k);
    };
    visit(tree);
    EXPECT_EQ(with_state, 1);
}

// The dump gives a hit area, beside the bounds, to a node that takes touches over one of its own,
// and to nothing else; a tap at the far end of that area names the node and selects it.
TEST_F(DriverTest, DumpShowsTheHitAreaOfTheNodesThatHaveOne) {
    auto& rt = host->runtime();
    if (!rt.radios.loaded()) rt.radios.load({"assets/radio_off.png", "assets/radio_on.png", 36}, 1);
    platform::RadioSpec spec{"scelto", "g", 100, 300, false, "", nullptr};
    spec.width = 200;
    rt.radios.create(rt.stage.screens(), std::move(spec));
    auto file = dir.path() / "tree.json";
    // The disc's left edge is at 100 - 18: the field runs to 282.
    ASSERT_EQ(
        run("expect-bounds scelto 78 278 44 44\ndump " + file.string() +
            "\ntap at=282.5,300\nexpect-selected scelto no\n"
            "expect-selected at=281.5,300 no\ntap at=281.5,300\nexpect-selected scelto yes\n"),
        "");
    auto tree = nlohmann::json::parse(data_test::read_bytes(file));
    int with_area = 0;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& n) {
        if (n.contains("hit")) {
            ++with_area;
            EXPECT_EQ(n["id"], "scelto");
            EXPECT_EQ(n["width"], 44);
            EXPECT_EQ(n["hit"],
                      nlohmann::json({{"x", 78}, {"y", 278}, {"width", 204}, {"height", 44}}));
        }
        for (const auto& k : n["children"]) visit(k);
    };
    visit(tree);
    EXPECT_EQ(with_area, 1);
}

// Restart reads the device's storage afresh, as a new process: what only lived in memory is gone.
TEST_F(DriverTest, RestartReadsTheDeviceStorageAfresh) {
    ASSERT_EQ(run("set-badge 5\n"), "");
    host->restart();
    EXPECT_EQ(run("expect-badge 5\n"), "");
    host->restart();
    // The file changed by someone else between launches is what the next launch sees.
    data_test::write_bytes(
        dir.path() / "notifications.json",
        R"({"format": 1, "next_handle": 1, "badge": 2, "pending": [], "delivered": []})");
    host->restart();
    EXPECT_EQ(run("expect-badge 2\n"), "");
}

// On the virtual clock each deadline the loop jumps to counts as the wake-up the real clock would
// have had (what bench/ reports idle), and nothing else does: a wait with nothing due wakes
// nothing.
TEST_F(DriverTest, AVirtualWaitCountsOneWakeUpForEachDeadlineReached) {
    struct WakeCase {
        const char* name;
        void (*arm)(platform::EventLoop&);
        uint64_t wakeups;  // over ten seconds
    };
    const WakeCase cases[] = {
        {"nothing armed", [](platform::EventLoop&) {}, 0},
        {"a clock of one second", [](platform::EventLoop& l) { l.every(1000, [] {}); }, 10},
        {"an hour away", [](platform::EventLoop& l) { l.after(3'600'000, [] {}); }, 0},
        {"two at the same instant",
         [](platform::EventLoop& l) {
             l.after(2500, [] {});
             l.after(2500, [] {});
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host->restart();  // a script's end closes the app; a launch of its own for each case
        c.arm(host->runtime().loop);
        const auto before = host->stats().wakeups;
        ASSERT_TRUE(host->advance(10'000));  // what `wait 10000` does
        EXPECT_EQ(host->stats().wakeups - before, c.wakeups);
    }
}

}  // namespace
