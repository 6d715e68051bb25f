// The screen table: each feature's plans registered with the scene manager, the plan's discards run
// on every entry before the screen's own entry step, the build listeners told before the screen
// builds, and an id planned twice refused; the script values read from their owners and set only
// where a writer was given.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "appkit/screen_table.h"
#include "appkit/script_values.h"
#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/display/stage.h"

namespace {

using namespace platform;

class ScreenTableFixture : public ::testing::Test {
  protected:
    // Writes each call it receives to the fixture's shared log, so one sequence shows how the
    // building, entering and destroying of several screens interleave.
    struct Recorder : Screen {
        Recorder(std::vector<std::string>& into, std::string screen)
            : log(into), name(std::move(screen)) {}
        void build(Group&) override { log.push_back(name + ":build"); }
        void enter() override { log.push_back(name + ":enter"); }
        void destroy() override { log.push_back(name + ":destroy"); }
        std::vector<std::string>& log;
        std::string name;
    };

    // Members are constructed in the order they are declared, not as listed here: scenes needs
    // stage and loop, and table needs scenes. log comes before them all and so outlives the
    // screens that write to it.
    ScreenTableFixture() : clock(0), loop(clock), scenes(stage, loop, 320, 480), table(scenes) {
        // The factories keep a reference to the plan, valid after the loop because it points into
        // the plans member, which is const and never grows.
        for (const auto& plan : plans)
            table.add(plan, [this, &plan] { return std::make_unique<Recorder>(log, plan.id); });
        table.on_build([this](const appkit::ScreenPlan& plan) {
            log.push_back(std::string("listener:") + plan.id + (plan.ends_test ? ":ends" : ""));
        });
    }

    // Empties the log as well, so each check sees only the calls made since the one before.
    std::vector<std::string> take() {
        auto out = log;
        log.clear();
        return out;
    }

    const std::vector<appkit::ScreenPlan> plans = {
        {"a", {}, false},
        {"b", {"a", "c"}, true},
        {"c", {}, false},
    };
    std::vector<std::string> log;
    VirtualClock clock;
    EventLoop loop;
    Stage stage;
    SceneManager scenes;
    appkit::ScreenTable table;
};

TEST_F(ScreenTableFixture, EntryDiscardsThePlannedScreensFirstAndBuildsAreAnnounced) {
    scenes.show("a");
    scenes.show("c");
    EXPECT_EQ(take(), (std::vector<std::string>{"listener:a", "a:build", "a:enter", "listener:c",
                                                "c:build", "c:enter"}));
    // b discards a and c, in its plan's order, before its own entry step.
    scenes.show("b");
    // Building, and the listener before it, comes ahead of the discards: b's view exists before a
    // and c are destroyed, and only then is b entered.
    EXPECT_EQ(take(), (std::vector<std::string>{"listener:b:ends", "b:build", "a:destroy",
                                                "c:destroy", "b:enter"}));
    // Kept views are not built again, so no listener hears of them; a discarded one is.
    scenes.show("a");
    scenes.show("b");
    // a is announced and built anew since b destroyed it. b was kept, so it just runs its discards
    // again, and c, destroyed earlier and not shown since, leaves no second c:destroy.
    EXPECT_EQ(take(), (std::vector<std::string>{"listener:a", "a:build", "a:enter", "a:destroy",
                                                "b:enter"}));
}

TEST_F(ScreenTableFixture, PlansAreFoundByIdAndAnIdPlannedTwiceIsRefused) {
    ASSERT_NE(table.plan("b"), nullptr);
    EXPECT_EQ(table.plan("b")->discards, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(table.plan("z"), nullptr);
    static const appkit::ScreenPlan again{"a", {}, false};
    EXPECT_THROW(table.add(again, [] { return nullptr; }), std::logic_error);
}

TEST(QuestionScreens, RangesSkipAndJoin) {
    EXPECT_EQ(appkit::question_screens(1, 3),
              (std::vector<std::string>{"autovaluta1", "autovaluta2", "autovaluta3"}));
    // Both ends are included and the third argument is left out: 2 to 5 without 3 gives 2, 4 and
    // 5.
    EXPECT_EQ(appkit::question_screens(2, 5, 3),
              (std::vector<std::string>{"autovaluta2", "autovaluta4", "autovaluta5"}));
    EXPECT_EQ(appkit::joined(appkit::question_screens(6, 6), {"zona"}),
              (std::vector<std::string>{"autovaluta6", "zona"}));
}

TEST(ScriptValues, ReadFromTheOwnerWhenAskedAndSetOnlyThroughAWriter) {
    appkit::ScriptValues values;
    int total = 0;
    std::optional<std::string> region;
    // No writer is given, so a script can read totale but not set it. The lambda captures total by
    // reference, which is why the later change to 3 shows up in the read.
    values.add("totale", [&total] { return nlohmann::json(total); });
    values.add(
        "regione", [&region] { return appkit::optional_json(region); },
        appkit::optional_text_writer("regione", region));
    values.add(
        "sigla", [] { return nlohmann::json(nullptr); },
        [](const nlohmann::json&) { return platform::Status{}; });

    total = 3;
    EXPECT_EQ(values.read("totale"), nlohmann::json(3));
    EXPECT_EQ(values.read("nessuno"), std::nullopt);

    EXPECT_TRUE(values.write("regione", "Lombardia").ok());
    EXPECT_EQ(region, "Lombardia");
    EXPECT_EQ(values.read("regione"), nlohmann::json("Lombardia"));
    EXPECT_TRUE(values.write("regione", nullptr).ok());
    EXPECT_FALSE(region.has_value());

    // What may not be set says what may, in the order the values were added.
    const std::string refusal = "a state value a script may set (regione, sigla), found ";
    // A read-only value and an unknown one get the same refusal, ending in the name asked for.
    EXPECT_EQ(values.write("totale", 1).error(), refusal + "totale");
    EXPECT_EQ(values.write("nessuno", 1).error(), refusal + "nessuno");
    EXPECT_EQ(total, 3);
    EXPECT_THROW(values.add("totale", [] { return nlohmann::json(0); }), std::logic_error);
}

TEST(ScriptValues, AnOptionalTextTakesATextOfAtMost256BytesOrNull) {
    std::optional<std::string> target = "prima";
    auto write = appkit::optional_text_writer("sigla_regione", target);
    struct Case {
        nlohmann::json value;
        bool taken;
    };
    // 256 bytes is the last length taken. The empty text is accepted as a text, leaving target set
    // to "", not cleared as null would.
    const Case cases[] = {
        {std::string(256, 'x'), true},
        {std::string(257, 'x'), false},
        {42, false},
        {nlohmann::json::array(), false},
        {"", true},
    };
    for (const auto& c : cases) {
        // Reset each round, so a refused write can be seen to leave the old value alone.
        target = "prima";
        const auto written = write(c.value);
        EXPECT_EQ(written.ok(), c.taken) << c.value.dump();
        if (c.taken) {
            EXPECT_EQ(target, c.value.get<std::string>());
        } else {
            EXPECT_EQ(target, "prima") << c.value.dump();
            EXPECT_EQ(written.error().rfind(
                          "sigla_regione as a text of at most 256 bytes or null, found ", 0),
                      0u);
        }
    }
}

}  // namespace
