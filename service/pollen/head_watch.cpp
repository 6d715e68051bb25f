// The deadlines of request heads and the room kept for new connections.
#include "service/pollen/head_watch.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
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

HeadWatch::Shard& HeadWatch::shard_of(const void* connection) {
    return shards_[(reinterpret_cast<std::uintptr_t>(connection) >> 6) % shards_.size()];
}

void HeadWatch::opened(const void* connection, int fd, Clock::time_point now) {
    {
        Shard& shard = shard_of(connection);
        std::lock_guard lock(shard.mutex);
        auto [at, inserted] =
            shard.entries.insert_or_assign(connection, Entry{fd, now, true, false});
        (void)at;
        if (inserted) ++open_;
    }
    if (crowded()) wake_.notify_all();
}

void HeadWatch::head_arrived(const void* connection) {
    Shard& shard = shard_of(connection);
    std::lock_guard lock(shard.mutex);
    auto found = shard.entries.find(connection);
    if (found != shard.entries.end()) found->second.awaiting_head = false;
}

void HeadWatch::reply_done(const void* connection, Clock::time_point now) {
    Shard& shard = shard_of(connection);
    std::lock_guard lock(shard.mutex);
    auto found = shard.entries.find(connection);
    if (found == shard.entries.end()) return;
    found->second.awaiting_head = true;
    found->second.awaiting_since = now;
}

void HeadWatch::shut(const void* connection) {
    Shard& shard = shard_of(connection);
    std::lock_guard lock(shard.mutex);
    auto found = shard.entries.find(connection);
    if (found != shard.entries.end()) shut_locked(found->second);
}

void HeadWatch::closed(const void* connection) {
    Shard& shard = shard_of(connection);
    std::lock_guard lock(shard.mutex);
    auto found = shard.entries.find(connection);
    if (found == shard.entries.end()) return;
    if (found->second.shut) --shut_count_;
    shard.entries.erase(found);
    --open_;
}

std::size_t HeadWatch::sweep(Clock::time_point now) {
    // Every shard held at once, so the longest waits are chosen among all connections.
    std::array<std::unique_lock<std::mutex>, std::tuple_size_v<decltype(shards_)>> locks;
    for (std::size_t i = 0; i < shards_.size(); ++i) locks[i] = std::unique_lock(shards_[i].mutex);
    std::size_t before = shut_count_;
    std::vector<Entry*> waiting;
    for (auto& shard : shards_) {
        for (auto& [connection, entry] : shard.entries) {
            if (entry.shut || !entry.awaiting_head) continue;
            Clock::duration waited = now - entry.awaiting_since;
            if (waited >= limits_.head_deadline) {
                shut_locked(entry);
            } else if (waited >= limits_.evictable_after) {
                waiting.push_back(&entry);
            }
        }
    }
    if (crowded()) {
        std::size_t excess = open_ - shut_count_ - limits_.crowded;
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

bool HeadWatch::crowded() const {
    // Two counters read one after the other: signed, so a close between them cannot wrap.
    const auto open = static_cast<long long>(open_.load());
    const auto shut = static_cast<long long>(shut_count_.load());
    return limits_.crowded != 0 && open - shut > static_cast<long long>(limits_.crowded);
}

}  // namespace pollini
