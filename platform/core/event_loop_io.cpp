// The part of the event loop that takes work from outside: watched descriptors, deadlines on the
// steady real clock, and holds for work in flight.
#include <algorithm>
#include <chrono>

#include "platform/core/event_loop.h"

namespace platform {

int64_t steady_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

WatchId EventLoop::watch(int fd, unsigned events, std::function<void(unsigned)> handler) {
    WatchId id = next_id_++;
    watches_[id] = Watch{fd, events, std::move(handler)};
    return id;
}

void EventLoop::change_watch(WatchId id, unsigned events) {
    auto it = watches_.find(id);
    if (it != watches_.end()) it->second.events = events;
}

void EventLoop::unwatch(WatchId id) {
    watches_.erase(id);
}

TimerId EventLoop::after_real(int64_t delay_ms, std::function<void()> fn) {
    TimerId id = next_id_++;
    real_timers_[id] = Timer{real_ms_() + std::max<int64_t>(0, delay_ms), 0, std::move(fn)};
    return id;
}

std::optional<int64_t> EventLoop::real_wait_ms() const {
    if (real_timers_.empty()) return std::nullopt;
    int64_t due = real_timers_.begin()->second.due;
    for (const auto& [id, t] : real_timers_) due = std::min(due, t.due);
    return std::max<int64_t>(0, due - real_ms_());
}

std::vector<pollfd> EventLoop::poll_set() const {
    // One entry per descriptor, asking for what all its watches ask for together.
    std::vector<pollfd> out;
    out.reserve(watches_.size());
    for (const auto& [id, w] : watches_) {
        short ev = 0;
        if (w.events & IoReadable) ev = static_cast<short>(ev | POLLIN);
        if (w.events & IoWritable) ev = static_cast<short>(ev | POLLOUT);
        // A watch asking for nothing for now is left out: poll() would still report its hang-up.
        if (ev == 0) continue;
        const int fd = w.fd;
        auto same =
            std::find_if(out.begin(), out.end(), [fd](const pollfd& p) { return p.fd == fd; });
        if (same != out.end())
            same->events = static_cast<short>(same->events | ev);
        else
            out.push_back(pollfd{fd, ev, 0});
    }
    return out;
}

bool EventLoop::run_io(const std::vector<pollfd>& ready) {
    bool ran = false;
    for (const auto& p : ready) {
        if (p.revents == 0) continue;
        unsigned what = 0;
        if (p.revents & POLLIN) what |= IoReadable;
        if (p.revents & POLLOUT) what |= IoWritable;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) what |= IoError;
        // A handler may drop or change other watches: look each one up afresh, and give each
        // watch on this descriptor only what it asked for (errors always).
        std::vector<WatchId> ids;
        for (const auto& [id, w] : watches_)
            if (w.fd == p.fd) ids.push_back(id);
        for (WatchId id : ids) {
            auto it = watches_.find(id);
            if (it == watches_.end() || it->second.events == 0) continue;
            unsigned mine = what & (it->second.events | IoError);
            if (mine == 0) continue;
            auto handler = it->second.handler;
            handler(mine);
            ran = true;
        }
    }
    // The deadlines due now, in due order; one set meanwhile waits for the next round, so a
    // deadline of 0 that sets itself again cannot hold the thread.
    const int64_t now = real_ms_();
    std::vector<std::pair<int64_t, TimerId>> due;
    for (const auto& [id, t] : real_timers_)
        if (t.due <= now) due.emplace_back(t.due, id);
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        auto it = real_timers_.find(id);
        if (it == real_timers_.end()) continue;  // cancelled by an earlier one
        auto fn = std::move(it->second.fn);
        real_timers_.erase(it);
        fn();
        ran = true;
    }
    return ran;
}

EventLoop::Hold& EventLoop::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        loop_ = other.loop_;
        other.loop_ = nullptr;
    }
    return *this;
}

}  // namespace platform
