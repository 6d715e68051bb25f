// The deadlines of request heads and the room kept for new connections.
#include "service/pollen/head_watch.h"

#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace pollini {

void HeadWatch::start(Clock::duration every) {
    sweeper_ = std::thread([this, every] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            wake_.wait_for(lock, every);
            if (stopping_) break;
            lock.unlock();
            sweep(Clock::now());
            lock.lock();
        }
    });
}

void HeadWatch::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
}

void HeadWatch::opened(const void* connection, int fd, Clock::time_point now) {
    bool crowded = false;
    {
        std::lock_guard lock(mutex_);
        entries_[connection] = Entry{fd, now, true, false};
        crowded = crowded_locked();
    }
    if (crowded) wake_.notify_all();
}

void HeadWatch::head_arrived(const void* connection) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(connection);
    if (found != entries_.end()) found->second.awaiting_head = false;
}

void HeadWatch::reply_done(const void* connection, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(connection);
    if (found == entries_.end()) return;
    found->second.awaiting_head = true;
    found->second.awaiting_since = now;
}

void HeadWatch::shut(const void* connection) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(connection);
    if (found != entries_.end()) shut_locked(found->second);
}

void HeadWatch::closed(const void* connection) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(connection);
    if (found == entries_.end()) return;
    if (found->second.shut) --shut_count_;
    entries_.erase(found);
}

std::size_t HeadWatch::sweep(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    std::size_t before = shut_count_;
    std::vector<Entry*> waiting;
    for (auto& [connection, entry] : entries_) {
        if (entry.shut || !entry.awaiting_head) continue;
        Clock::duration waited = now - entry.awaiting_since;
        if (waited >= limits_.head_deadline) {
            shut_locked(entry);
        } else if (waited >= limits_.evictable_after) {
            waiting.push_back(&entry);
        }
    }
    if (crowded_locked()) {
        std::size_t excess = entries_.size() - shut_count_ - limits_.crowded;
        std::size_t count = std::min(excess, waiting.size());
        std::partial_sort(
            waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(count), waiting.end(),
            [](const Entry* a, const Entry* b) { return a->awaiting_since < b->awaiting_since; });
        for (std::size_t i = 0; i < count; ++i) shut_locked(*waiting[i]);
    }
    return shut_count_ - before;
}

void HeadWatch::shut_locked(Entry& entry) {
    if (entry.shut) return;
    ::shutdown(entry.fd, SHUT_RDWR);
    entry.shut = true;
    ++shut_count_;
}

bool HeadWatch::crowded_locked() const {
    return limits_.crowded != 0 && entries_.size() - shut_count_ > limits_.crowded;
}

}  // namespace pollini
