// The one event thread's agenda: one-shot and repeating timers, tasks posted to run soon, animators
// that want a frame while they run, and what comes from outside: file descriptors to watch for
// reading or writing, and deadlines on the steady real clock (a socket's time-outs run in real time
// even when the app's clock is virtual). The backend asks it when the next thing is due and which
// descriptors to wait on, and sleeps until then; nothing here polls.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/clock.h"

namespace platform {

using TimerId = uint64_t;
using WatchId = uint64_t;

// What a watch waits for, and what its handler is told is ready.
enum IoReady : unsigned {
    IoReadable = 1,
    IoWritable = 2,
    IoError = 4,  // hang-up or error on the descriptor; reported whatever was asked for
};

// Milliseconds on a clock that never jumps, from an arbitrary origin.
int64_t steady_now_ms();

class EventLoop {
  public:
    static constexpr int64_t kFrameMs = 16;

    // real_ms reads the steady real clock (tests pass their own).
    explicit EventLoop(const Clock& clock, std::function<int64_t()> real_ms = steady_now_ms)
        : clock_(clock), real_ms_(std::move(real_ms)) {}

    TimerId after(int64_t delay_ms, std::function<void()> fn);
    TimerId every(int64_t period_ms, std::function<void()> fn);
    // Cancels a timer or a real-time deadline; an unknown or spent id is ignored.
    void cancel(TimerId id);
    void post(std::function<void()> fn);

    // An animator runs once per frame with the current time until it returns false.
    void animate(std::function<bool(int64_t now_ms)> step);
    bool animating() const { return !animators_.empty(); }

    // The earliest instant on the app's clock at which something is due, or nothing when the loop
    // may sleep for ever.
    std::optional<int64_t> next_deadline() const;
    // Runs posted tasks, due timers and (when a frame is due) the animators. Returns true when
    // anything ran (whether it changed anything drawn is for the stage to tell).
    bool run_due();

    size_t pending_timers() const { return timers_.size(); }

    // --- From outside: descriptors and real-time deadlines ---

    // The handler runs on this thread when the descriptor is ready for what was asked
    // (IoReadable, IoWritable or both), with what is ready.
    WatchId watch(int fd, unsigned events, std::function<void(unsigned ready)> handler);
    void change_watch(WatchId id, unsigned events);
    void unwatch(WatchId id);
    size_t watched() const { return watches_.size(); }

    // A deadline delay_ms from now on the steady real clock; cancelled with cancel().
    TimerId after_real(int64_t delay_ms, std::function<void()> fn);
    // Milliseconds from now until the earliest real-time deadline (0 when one is due), or nothing.
    std::optional<int64_t> real_wait_ms() const;

    // The descriptors to wait on, for poll(); the backend fills in revents.
    std::vector<pollfd> poll_set() const;
    // Runs the handlers of the descriptors poll() found ready, then the due real-time deadlines.
    // Returns true when anything ran.
    bool run_io(const std::vector<pollfd>& ready);

    // Work in flight (a request on the network): the automation driver waits for it to finish.
    // A hold counts from when it is made until it is released or destroyed.
    class Hold {
      public:
        Hold() = default;
        explicit Hold(EventLoop* loop) : loop_(loop) { ++loop_->holds_; }
        Hold(Hold&& other) noexcept : loop_(other.loop_) { other.loop_ = nullptr; }
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }
        void release() {
            if (loop_) --loop_->holds_;
            loop_ = nullptr;
        }

      private:
        EventLoop* loop_ = nullptr;
    };
    Hold hold() { return Hold(this); }
    size_t in_flight() const { return holds_; }

  private:
    struct Timer {
        int64_t due;
        int64_t period;  // 0 for one-shot
        std::function<void()> fn;
    };
    struct Watch {
        int fd;
        unsigned events;
        std::function<void(unsigned)> handler;
    };
    const Clock& clock_;
    std::function<int64_t()> real_ms_;
    TimerId next_id_ = 1;
    std::map<TimerId, Timer> timers_;
    std::map<TimerId, Timer> real_timers_;  // due on the steady clock
    std::map<WatchId, Watch> watches_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<bool(int64_t)>> animators_;
    int64_t last_frame_ = 0;
    size_t holds_ = 0;
};

}  // namespace platform
