// The app-clock half of the event loop: timers, posted tasks and animators.
#include "platform/core/event_loop.h"

#include <algorithm>

namespace platform {

TimerId EventLoop::after(int64_t delay_ms, std::function<void()> fn) {
    TimerId id = next_id_++;
    // A negative delay counts as 0, so the timer is due at once and the next run_due() takes it.
    timers_[id] = Timer{clock_.now_ms() + std::max<int64_t>(0, delay_ms), 0, std::move(fn)};
    return id;
}

TimerId EventLoop::every(int64_t period_ms, std::function<void()> fn) {
    // A period of at least 1, since 0 in a Timer marks a one-shot that run_due() erases when it
    // fires.
    period_ms = std::max<int64_t>(1, period_ms);
    TimerId id = next_id_++;
    timers_[id] = Timer{clock_.now_ms() + period_ms, period_ms, std::move(fn)};
    return id;
}

void EventLoop::cancel(TimerId id) {
    // Timers on both clocks draw their ids from next_id_, so an id is in at most one of these maps
    // and erasing from both is harmless.
    timers_.erase(id);
    real_timers_.erase(id);
}

void EventLoop::post(std::function<void()> fn) {
    posted_.push_back(std::move(fn));
}

void EventLoop::animate(std::function<bool(int64_t)> step) {
    // The first animator starts the frame count afresh; a last_frame_ left from an earlier
    // animation would make its first frame due immediately.
    if (animators_.empty()) last_frame_ = clock_.now_ms();
    animators_.push_back(std::move(step));
}

std::optional<int64_t> EventLoop::next_deadline() const {
    std::optional<int64_t> best;
    auto consider = [&](int64_t t) {
        if (!best || t < *best) best = t;
    };
    if (!posted_.empty()) consider(clock_.now_ms());
    for (const auto& [id, t] : timers_) consider(t.due);
    if (!animators_.empty()) consider(last_frame_ + kFrameMs);
    return best;
}

bool EventLoop::run_due() {
    bool ran = false;
    const int64_t now = clock_.now_ms();

    // Taken out whole before running: a task that posts another leaves it for the next call and
    // cannot disturb this loop.
    auto tasks = std::move(posted_);
    posted_.clear();
    for (auto& task : tasks) {
        task();
        ran = true;
    }

    // Timers fire in due order; a callback may add or cancel timers, so look them up afresh.
    for (;;) {
        auto it = std::min_element(
            timers_.begin(), timers_.end(),
            [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (it == timers_.end() || it->second.due > now) break;
        // A copy, because the callback may cancel its own timer and so destroy the stored function
        // while it runs.
        std::function<void()> fn = it->second.fn;
        if (it->second.period > 0) {
            it->second.due += it->second.period;
            // Periods missed during a long sleep are skipped, not replayed: with period 100, due
            // 1000 and now 1350, the timer fires once and is next due at 1450.
            if (it->second.due <= now) it->second.due = now + it->second.period;
        } else {
            timers_.erase(it);
        }
        fn();
        ran = true;
    }

    if (!animators_.empty() && now >= last_frame_ + kFrameMs) {
        // Counted from now, so a late frame is not followed by extra ones to catch up.
        last_frame_ = now;
        auto current = std::move(animators_);
        animators_.clear();
        std::vector<std::function<bool(int64_t)>> keep;
        for (auto& step : current)
            if (step(now)) keep.push_back(std::move(step));
        // Animators started by a step run from the next frame on.
        for (auto& added : animators_) keep.push_back(std::move(added));
        animators_ = std::move(keep);
        ran = true;
    }
    return ran;
}

}  // namespace platform
