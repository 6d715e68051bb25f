// The picker wheel: a column follows the finger and comes to rest on a value, stops at its first
// and last value, carries on after a flick, and each column turns on its own.
#include <memory>
#include <string>
#include <vector>

#include "platform/widget/picker_wheel.h"
#include "widget_fixture.h"

namespace {

using namespace widget_test;

std::vector<std::string> two_digits(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back((i < 10 ? "0" : "") + std::to_string(i));
    return out;
}

class PickerTest : public WidgetFixture {
  protected:
    PickerTest() {
        picker = std::make_shared<PickerWheel>(loop, clock, display, 280, 220, 44);
        picker->set_top_left(20, 100);
        picker->add_column(two_digits(24), 140, TextStyle{});
        picker->add_column(two_digits(60), 140, TextStyle{});
        picker->select(0, 7);
        picker->select(1, 11);
        stage.screens().insert(picker);
    }
    std::shared_ptr<PickerWheel> picker;
    static constexpr float kHours = 90, kMinutes = 230, kMiddle = 210;
};

TEST_F(PickerTest, StartsWhereItWasPutAndReadsBackAsText) {
    EXPECT_EQ(picker->selected_value(0), "07");
    EXPECT_EQ(picker->selected_value(1), "11");
    EXPECT_EQ(picker->text_value(), "07 11");
}

TEST_F(PickerTest, ADragComesToRestOnTheNearestValue) {
    struct Case {
        float dy;
        const char* hour;
    };
    // Each band is 44 units: up by 2.4 bands is two values on, by 2.6 three.
    const Case cases[] = {{-44 * 2.4f, "09"}, {44 * 2.6f, "06"}, {-10, "06"}, {-30, "07"}};
    for (const auto& c : cases) {
        drag(kHours, kMiddle, c.dy);
        settle();
        EXPECT_EQ(picker->selected_value(0), c.hour) << "after a drag of " << c.dy;
        EXPECT_FALSE(picker->moving());
        EXPECT_EQ(picker->selected_value(1), "11") << "the other column stays";
    }
}

TEST_F(PickerTest, AColumnStopsAtItsFirstAndLastValue) {
    drag(kMinutes, kMiddle, -44 * 100);
    settle();
    EXPECT_EQ(picker->selected_value(1), "59");
    drag(kMinutes, kMiddle, 44 * 100);
    settle();
    EXPECT_EQ(picker->selected_value(1), "00");
    picker->select(0, 99);
    EXPECT_EQ(picker->selected_value(0), "23") << "select is clamped to the values";
}

TEST_F(PickerTest, AFlickCarriesTheColumnOnAndItStillRestsOnAValue) {
    drag(kMinutes, kMiddle, -120, true);
    const size_t lifted = picker->selected_index(1);
    EXPECT_TRUE(picker->moving());
    settle();
    EXPECT_FALSE(picker->moving());
    EXPECT_GT(picker->selected_index(1), lifted) << "the flick carried on past the finger";
}

TEST_F(PickerTest, ATouchOutsideTheColumnsTurnsNothing) {
    down(10, kMiddle);  // left of the wheel
    move(10, kMiddle - 200);
    up(10, kMiddle - 200);
    settle();
    EXPECT_EQ(picker->text_value(), "07 11");
}

}  // namespace
