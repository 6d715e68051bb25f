// The one event thread's agenda: one-shot and repeating timers, tasks posted to run soon, and
// animators that want a frame while they run. The backend asks it when the next thing is due and
// sleeps until then; nothing here polls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/clock.h"

namespace platform {

using TimerId = uint64_t;

class EventLoop {
  public:
    static constexpr int64_t kFrameMs = 16;

    explicit EventLoop(const Clock& clock) : clock_(clock) {}

    TimerId after(int64_t delay_ms, std::function<void()> fn);
    TimerId every(int64_t period_ms, std::function<void()> fn);
    void cancel(TimerId id);
    void post(std::function<void()> fn);

    // An animator runs once per frame with the current time until it returns false.
    void animate(std::function<bool(int64_t now_ms)> step);
    bool animating() const { return !animators_.empty(); }

    // The earliest instant at which something is due, or nothing when the loop may sleep for ever.
    std::optional<int64_t> next_deadline() const;
    // Runs posted tasks, due timers and (when a frame is due) the animators. Returns true when
    // anything ran, so the caller knows a redraw may be needed.
    bool run_due();

    size_t pending_timers() const { return timers_.size(); }

  private:
    struct Timer {
        int64_t due;
        int64_t period;  // 0 for one-shot
        std::function<void()> fn;
    };
    const Clock& clock_;
    TimerId next_id_ = 1;
    std::map<TimerId, Timer> timers_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<bool(int64_t)>> animators_;
    int64_t last_frame_ = 0;
};

}  // namespace platform
