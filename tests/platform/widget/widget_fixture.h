// A stage on a virtual clock with a display whose text is measured simply (every byte 10 units
// wide, lines 20 high), and a finger to move over it frame by frame.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/display/display.h"
#include "platform/display/stage.h"

namespace widget_test {

using namespace platform;

class FixedMeasurer final : public TextMeasurer {
  public:
    float line_width(const std::string& line, const TextStyle&) override {
        return 10.f * static_cast<float>(line.size());
    }
    float line_height(const TextStyle&) override { return 20; }
};

class WidgetFixture : public ::testing::Test {
  protected:
    WidgetFixture() : clock(1'000'000), loop(clock), display(metrics(), measurer) {}

    static DisplayMetrics metrics() {
        DisplayMetrics m{};
        m.content_width = 320;
        m.content_height = 568;
        m.scale_x = m.scale_y = 2;
        return m;
    }
    // Lets ms go by in frames, running what falls due.
    void pass(int64_t ms) {
        for (int64_t t = 0; t < ms; t += EventLoop::kFrameMs) {
            clock.advance(EventLoop::kFrameMs);
            loop.run_due();
        }
    }
    void settle() { pass(3000); }
    void down(float x, float y) { stage.touch(TouchPhase::Began, x, y, clock.now_ms()); }
    void move(float x, float y) { stage.touch(TouchPhase::Moved, x, y, clock.now_ms()); }
    void up(float x, float y) { stage.touch(TouchPhase::Ended, x, y, clock.now_ms()); }
    void tap(float x, float y) {
        down(x, y);
        pass(48);
        up(x, y);
    }
    // A finger drags from (x, y) by dy in ten frames; it rests before lifting unless flick.
    void drag(float x, float y, float dy, bool flick = false) {
        down(x, y);
        for (int i = 1; i <= 10; ++i) {
            clock.advance(16);
            loop.run_due();
            move(x, y + dy * static_cast<float>(i) / 10.f);
        }
        if (!flick) pass(112);
        up(x, y + dy);
    }

    VirtualClock clock;
    EventLoop loop;
    FixedMeasurer measurer;
    Display display;
    Stage stage;
};

}  // namespace widget_test
