// A text whose content changes after it is made is measured, wrapped and drawn anew; so is one
// whose measurer comes to measure some characters otherwise (a font face that arrived late).
#include <gtest/gtest.h>

#include "platform/display/display.h"
#include "platform/display/stage.h"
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

// Every character 10 units wide but '#', as wide as `late`: lines 20 high.
class LateMeasurer final : public TextMeasurer {
  public:
    float line_width(const std::string& line, const TextStyle&) override {
        float w = 0;
        for (char c : line)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) w += c == '#' ? late : 10.f;
        return w;
    }
    float line_height(const TextStyle&) override { return 20; }
    float late = 10;
};

TEST(MutableText, EveryTextOnTheStageIsMeasuredAgainWhenTheMeasurerChanges) {
    LateMeasurer measurer;
    Display display(DisplayMetrics{}, measurer);
    Stage stage;
    struct Case {
        const char* name;
        std::shared_ptr<Text> text;
        Group* where;
        float width_after, height_after;
        bool changes;
    };
    auto nested = std::make_shared<Group>();
    stage.overlay().insert(nested);
    auto hidden = std::make_shared<Group>();
    hidden->visible = false;
    stage.alerts().insert(hidden);
    Case cases[] = {
        {"on a screen", display.new_text("ab#", TextStyle{}), &stage.screens(), 50, 20, true},
        {"without the character", display.new_text("abc", TextStyle{}), &stage.screens(), 30, 20,
         false},
        {"in a group in the overlay", display.new_text("#\n#", TextStyle{}), nested.get(), 30, 40,
         true},
        {"hidden", display.new_text("##", TextStyle{}), hidden.get(), 60, 20, true},
        // "ab #" no longer fits in 45: "ab" and "#" on lines of their own.
        {"wrapped", display.new_text("ab #", TextStyle{}, 45), &stage.front(), 45, 40, true},
        // Cut with the ellipsis, as "ab…" fits in 35 and "ab#" no longer does.
        {"fitted", display.new_fitted_text("ab#", TextStyle{}, 35), &stage.screens(), 30, 20, true},
    };
    for (auto& c : cases) c.where->insert(c.text);
    EXPECT_TRUE(stage.take_dirty());
    EXPECT_FALSE(stage.take_dirty());
    measurer.late = 30;
    stage.measure_texts_again();
    EXPECT_TRUE(stage.take_dirty()) << "a frame is drawn";
    for (auto& c : cases) {
        EXPECT_FLOAT_EQ(c.text->width, c.width_after) << c.name;
        EXPECT_FLOAT_EQ(c.text->height, c.height_after) << c.name;
        EXPECT_FALSE(c.text->measure_again()) << c.name << ": measured already";
    }
    measurer.late = 10;
    for (auto& c : cases) EXPECT_EQ(c.text->measure_again(), c.changes) << c.name;
}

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
