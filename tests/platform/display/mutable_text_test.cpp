// A text whose content changes after it is made is measured, wrapped and drawn anew.
#include <gtest/gtest.h>

#include "platform/display/display.h"
#include "tests/platform/display/line_painter.h"

namespace {

using namespace platform;

// Every character 10 units wide, lines 20 high.
class FixedMeasurer final : public TextMeasurer {
  public:
    float line_width(const std::string& line, const TextStyle&) override {
        return 10.f * static_cast<float>(line.size());
    }
    float line_height(const TextStyle&) override { return 20; }
};

using input_tests::LinePainter;

TEST(MutableText, NewContentIsMeasuredAndDrawnKeepingItsAnchor) {
    FixedMeasurer measurer;
    DisplayMetrics metrics{};
    Display display(metrics, measurer);
    auto clock = display.new_text("08:30", TextStyle{});
    clock->x = 100;  // centred on 100
    EXPECT_FLOAT_EQ(clock->width, 50);
    EXPECT_TRUE(clock->set_text("8:30:15"));
    EXPECT_FALSE(clock->set_text("8:30:15")) << "the same content changes nothing";
    EXPECT_FLOAT_EQ(clock->width, 70);
    EXPECT_EQ(clock->text_value(), "8:30:15");
    LinePainter painter;
    clock->draw(painter, Transform{}.child(clock->x, clock->y, 1, 1, 1));
    ASSERT_EQ(painter.lines, std::vector<std::string>{"8:30:15"});
    EXPECT_FLOAT_EQ(painter.boxes[0].cx(), 100) << "still centred where it was put";
}

TEST(MutableText, AWrappedTextKeepsItsWidthAndGrowsInLines) {
    FixedMeasurer measurer;
    DisplayMetrics metrics{};
    Display display(metrics, measurer);
    auto week = display.new_text("lun mar", TextStyle{}, 80);
    EXPECT_EQ(week->line_count(), 1u);
    week->set_text("lun mar mer gio ven");
    EXPECT_FLOAT_EQ(week->width, 80);
    EXPECT_EQ(week->line_count(), 3u);  // "lun mar", "mer gio", "ven"
    EXPECT_FLOAT_EQ(week->height, 60);
    week->set_text("");
    EXPECT_EQ(week->line_count(), 1u);
    EXPECT_FLOAT_EQ(week->height, 20) << "an empty text keeps the height of one line";
}

// A text of more lines than anything can show (a label of line breaks from a damaged database) lays
// out its lines down to 16384 units below its top and no further; its content stays whole for the
// driver, and a text of fewer lines keeps them all.
TEST(MutableText, LinesAreLaidOutOnlyAsFarDownAsAnythingDraws) {
    FixedMeasurer measurer;  // lines 20 high: 820 of them reach 16384 units down
    Display display(DisplayMetrics{}, measurer);
    struct Case {
        const char* name;
        size_t lines;
        float wrap_width;
        size_t laid_out;
    };
    const Case cases[] = {
        {"a few lines", 3, 0, 3},
        {"as many as reach the bottom", 820, 0, 820},
        {"a million line breaks", 1'000'000, 0, 820},
        {"a million lines wrapped", 1'000'000, 200, 820},
    };
    for (const auto& c : cases) {
        std::string many;
        for (size_t i = 0; i < c.lines; ++i) many += i + 1 < c.lines ? "M\n" : "M";
        auto text = display.new_text(many, TextStyle{}, c.wrap_width);
        EXPECT_EQ(text->line_count(), c.laid_out) << c.name;
        EXPECT_FLOAT_EQ(text->height, 20.f * static_cast<float>(c.laid_out)) << c.name;
        EXPECT_EQ(text->text_value()->size(), many.size()) << c.name;
        LinePainter painter;
        text->draw(painter, Transform{});
        EXPECT_EQ(painter.lines.size(), c.laid_out) << c.name;
    }
}

}  // namespace
