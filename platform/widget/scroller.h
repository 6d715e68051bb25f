// The motion of scrolled content along one axis, apart from any display node: a finger drags it,
// a flick carries it on and slows it down, and it stops at its limits, reporting each limit once
// until it leaves it. The scroll area, the list view and the picker wheel move their content with
// it; they turn touches into press/drag/release calls and place their content where on_move says.
//
// Offsets are the content's position along the axis, in content units, within the range the
// owner gives (for content scrolled up by a window: from -(content height - window height) to 0).
// A finger at `position` that came down at `press_at` puts the content at the offset it had when
// pressed plus (position - press_at).
//
//     Scroller scroller(loop, clock);
//     scroller.range = [&] { return ScrollRange{-max_scroll(), 0}; };
//     scroller.on_move = [&](float offset) { content->y = offset; };
//     scroller.on_limit = [&](ScrollLimit limit) { ... };   // optional
//     scroller.snap = [&](float offset) { return nearest_row(offset); };  // optional
//     // touches: press(ev.start_y, ev.time_ms), drag(ev.y, ev.time_ms), release(ev.time_ms)
//     // or cancel()
//
// A Scroller runs its fling on the loop's animation frames and must outlive none of them: it
// stops them when destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"

namespace platform {

struct ScrollRange {
    float min = 0, max = 0;  // the lowest and highest offset the content may take
};

// Which end stopped the content: its lowest offset (the content's far end has come into view, the
// view travelling "down" through it) or its highest (its start, "up").
enum class ScrollLimit { Lowest, Highest };

class Scroller {
  public:
    Scroller(EventLoop& loop, const Clock& clock);
    ~Scroller();
    Scroller(const Scroller&) = delete;
    Scroller& operator=(const Scroller&) = delete;

    // Asked whenever the limits matter (the content may grow or shrink meanwhile); default 0..0.
    std::function<ScrollRange()> range;
    // Each new offset, from a drag, a fling, a snap or move_to.
    std::function<void(float offset)> on_move;
    // A limit stopped the content during a drag or a fling; told once until the content leaves it.
    std::function<void(ScrollLimit)> on_limit;
    // Where content at rest should stand instead of offset (the rows of a picker); without it the
    // content rests wherever it stops. Asked when the finger lifts without a flick and when a
    // flick ends; the content then glides there.
    std::function<float(float offset)> snap;

    float offset() const { return offset_; }
    // Places the content at once (within the limits), stopping any motion; reports no limit.
    void move_to(float offset);

    // The finger came down at press_at (a flick in progress stops).
    void press(float press_at, int64_t time_ms);
    // The finger is now at position.
    void drag(float position, int64_t time_ms);
    // The finger lifted: a quick enough flick carries the content on.
    void release(int64_t time_ms);
    // The touch was taken away: the content stays where it is, no flick.
    void cancel();

    bool dragging() const { return dragging_; }
    // A fling or a snap is moving the content.
    bool moving() const { return running_ != 0 && running_ == motion_; }
    // The finger's speed at the last drag, in content units per ms.
    float velocity() const { return velocity_; }

    static constexpr float kFlingMin = 0.05f;  // units/ms below which a release does not fling
    static constexpr int64_t kRestMs = 60;     // a finger still this long before lifting: no fling

  private:
    ScrollRange limits() const;
    // Moves to offset within the limits; true when a limit stopped it.
    bool place(float offset, bool report_limit);
    void fling(float velocity);
    void settle();
    void glide_to(float target);
    void stop() { ++motion_; }

    EventLoop& loop_;
    const Clock& clock_;
    float offset_ = 0;
    float press_offset_ = 0;
    float press_at_ = 0;
    float last_position_ = 0;
    int64_t last_time_ = 0;
    float velocity_ = 0;
    bool dragging_ = false;
    bool limit_reported_ = false;
    // Each motion (fling, glide) has a number; a newer motion or a finger ends the older one.
    uint64_t motion_ = 0;
    uint64_t running_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace platform
