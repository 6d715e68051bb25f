// A text that shows the local time as HH:MM:SS and changes as the seconds change. It wakes the
// loop once a second, on the second, while it runs; a second that finds it off the stage or hidden
// stops it (start() runs it again), and once stopped or destroyed it sets no timer at all.
//
//     auto clock = view.add(std::make_shared<LiveClock>(rt.loop, rt.clock, rt.display, rt.stage,
//                                                      style));
//     clock->start();      // the screen's build; stop() when the screen goes
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/display/display.h"
#include "platform/display/node.h"
#include "platform/display/stage.h"

namespace platform {

class LiveClock : public Group {
  public:
    LiveClock(EventLoop& loop, const Clock& clock, const Display& display, Stage& stage,
              const TextStyle& style);
    ~LiveClock() override;
    std::string_view type() const override { return "clock"; }
    std::optional<std::string> text_value() const override { return text_->text(); }

    // Shows the time now and updates it every second from the next one on.
    void start();
    void stop();
    bool running() const { return timer_.has_value(); }

    // "07:05:09" for a local time.
    static std::string format(const LocalTime& t);

  private:
    void tick();
    void arm();
    bool on_stage() const;

    EventLoop& loop_;
    const Clock& clock_;
    Stage& stage_;
    std::shared_ptr<Text> text_;
    std::optional<TimerId> timer_;
    std::shared_ptr<bool> alive_;
};

}  // namespace platform
