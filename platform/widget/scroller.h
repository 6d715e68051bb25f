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
// A flick's speed is the finger's over its last moments (kVelocityWindowMs), not over its last
// move alone, so moves that arrive together (a batch of input read at once) still fling. A fling
// slows down as friction does (its speed decays exponentially, kFrictionPerFrame every 16 ms) until
// it is slow enough to stop; its path is a function of time, not of the frames that sample it, so
// where it ends is known at release (rest_for). With a snap it ends right on the snapped place;
// without one wherever friction stops it; a limit in its way stops it there.
//
// A Scroller runs its fling on the loop's animation frames and must outlive none of them: it
// stops them when destroyed.
#pragma once

#include <array>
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
    // content rests wherever it stops. Asked when the finger lifts without a flick (the content
    // then glides there) and when a flick starts (it then ends there).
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
    // The finger's speed over its last moments, in content units per ms.
    float velocity() const { return velocity_; }
    // Where content released at offset with velocity (units/ms) comes to rest: the end of its
    // fling (or offset, too slow to fling), within the limits, then snapped.
    float rest_for(float offset, float velocity) const;

    static constexpr float kFlingMin = 0.05f;  // units/ms below which a release does not fling
    static constexpr int64_t kRestMs = 60;     // a finger still this long before lifting: no fling
    static constexpr int64_t kVelocityWindowMs = 100;  // the finger's speed is taken over this
    static constexpr float kFrictionPerFrame = 0.95f;  // a fling keeps this much speed each 16 ms
    static constexpr float kFlingStop = 0.02f;         // units/ms at which a fling has stopped

  private:
    struct Sample {
        int64_t time_ms = 0;
        float position = 0;
    };
    ScrollRange limits() const;
    void record(float position, int64_t time_ms);
    float estimate_velocity() const;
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
    // The finger's latest positions, oldest first from samples_[next_sample_] when full.
    std::array<Sample, 64> samples_{};
    size_t sample_count_ = 0;
    size_t next_sample_ = 0;
    int64_t last_time_ = 0;    // the latest move
    int64_t last_motion_ = 0;  // the latest move that changed the position
    float velocity_ = 0;
    bool dragging_ = false;
    bool limit_reported_ = false;
    // Each motion (fling, glide) has a number; a newer motion or a finger ends the older one.
    uint64_t motion_ = 0;
    uint64_t running_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace platform
