// The deadlines of request heads and the room kept for new connections.
#include "service/pollen/head_watch.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

namespace pollini {

// Sweeps after each wait, whether it ran its full time or opened() cut it short. A spurious wake
// only brings a sweep forward.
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

// The flag is set under mutex_ so that it cannot slip in between the sweeper's test and its wait.
// A sweep under way is finished before join() returns.
void HeadWatch::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
}

// The low six bits differ little between aligned objects, so they are dropped: 0x1000 and 0x1040
// become 64 and 65 before the modulo.
HeadWatch::Shard& HeadWatch::shard_of(const void* connection) {
    return shards_[(reinterpret_cast<std::uintptr_t>(connection) >> 6) % shards_.size()];
}

HeadWatch::Slot* HeadWatch::opened(const void* connection, int fd, Clock::time_point now) {
    Slot* slot = nullptr;
    {
        Shard& shard = shard_of(connection);
        std::lock_guard lock(shard.mutex);
        auto& entry = shard.entries[connection];
        // An address still on record is replaced, not counted twice, and if its old slot was shut
        // that count is taken back. Slot pointers given out for the old entry end here.
        if (!entry) ++open_;
        if (entry && entry->shut) --shut_count_;
        entry = std::make_unique<Slot>(fd, now);
        slot = entry.get();
    }
    if (crowded()) wake_.notify_all();
    return slot;
}

// The pointer is used after the shard's lock is released, so closed() must not run for the same
// connection meanwhile.
HeadWatch::Slot* HeadWatch::find(const void* connection) {
    Shard& shard = shard_of(connection);
    std::lock_guard lock(shard.mutex);
    auto found = shard.entries.find(connection);
    return found == shard.entries.end() ? nullptr : found->second.get();
}

void HeadWatch::head_arrived(const void* connection) {
    if (Slot* slot = find(connection)) head_arrived(slot);
}

void HeadWatch::head_arrived(Slot* slot) {
    slot->awaiting_head.store(false, std::memory_order_release);
}

void HeadWatch::reply_done(const void* connection, Clock::time_point now) {
    if (Slot* slot = find(connection)) reply_done(slot, now);
}

void HeadWatch::reply_done(Slot* slot, Clock::time_point now) {
    // The time goes in before the flag, whose release pairs with the acquire in sweep(). In the
    // other order a sweep could judge the connection by its previous wait and shut it at once.
    slot->awaiting_since.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    slot->awaiting_head.store(true, std::memory_order_release);
}

void HeadWatch::shut(const void* connection) {
    Shard& shard = shard_of(connection);
    std::lock_guard lock(shard.mutex);
    auto found = shard.entries.find(connection);
    if (found != shard.entries.end()) shut_locked(*found->second);
}

// A shut connection keeps its entry, and its place in both counters, until this call. It should
// come before the descriptor is closed, or a sweep could shut down a reused number.
void HeadWatch::closed(const void* connection) {
    Shard& shard = shard_of(connection);
    std::lock_guard lock(shard.mutex);
    auto found = shard.entries.find(connection);
    if (found == shard.entries.end()) return;
    if (found->second->shut) --shut_count_;
    shard.entries.erase(found);
    --open_;
}

std::size_t HeadWatch::sweep(Clock::time_point now) {
    // Every shard held at once, so the longest waits are chosen among all connections.
    std::array<std::unique_lock<std::mutex>, std::tuple_size_v<decltype(shards_)>> locks;
    // Taken in index order; the other methods hold one shard at a time, so they cannot deadlock
    // with this. The counters change only under a shard's lock, so they stand still during the
    // sweep.
    for (std::size_t i = 0; i < shards_.size(); ++i) locks[i] = std::unique_lock(shards_[i].mutex);
    std::size_t before = shut_count_;
    struct Waiting {
        Slot* slot;
        Clock::time_point since;
    };
    std::vector<Waiting> waiting;
    for (auto& shard : shards_) {
        for (auto& [connection, entry] : shard.entries) {
            if (entry->shut || !entry->awaiting_head.load(std::memory_order_acquire)) continue;
            const Clock::time_point since{
                Clock::duration{entry->awaiting_since.load(std::memory_order_relaxed)}};
            Clock::duration waited = now - since;
            // With a deadline of 10 s and evictable_after of 2 s, a wait of 12 s is shut here, 5 s
            // becomes a candidate, and 1 s is left alone even when crowded.
            if (waited >= limits_.head_deadline) {
                shut_locked(*entry);
            } else if (waited >= limits_.evictable_after) {
                waiting.push_back({entry.get(), since});
            }
        }
    }
    if (crowded()) {
        // With 105 open, 3 shut and a limit of 100, the excess is 2, and the two longest waits go.
        // With fewer candidates than that, the rest of the excess stays.
        std::size_t excess = open_ - shut_count_ - limits_.crowded;
        std::size_t count = std::min(excess, waiting.size());
        std::partial_sort(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(count),
                          waiting.end(),
                          [](const Waiting& a, const Waiting& b) { return a.since < b.since; });
        for (std::size_t i = 0; i < count; ++i) shut_locked(*waiting[i].slot);
    }
    return shut_count_ - before;
}

// The caller holds the slot's shard lock. The descriptor is shut down but not closed, so its owner
// still has to close it; the early return keeps a slot from being counted twice.
void HeadWatch::shut_locked(Slot& entry) {
    if (entry.shut) return;
    ::shutdown(entry.fd, SHUT_RDWR);
    entry.shut = true;
    ++shut_count_;
}

// A limit of 0 turns the check off. Exactly the limit is not yet crowded.
bool HeadWatch::crowded() const {
    // Two counters read one after the other: signed, so a close between them cannot wrap.
    const auto open = static_cast<long long>(open_.load());
    const auto shut = static_cast<long long>(shut_count_.load());
    return limits_.crowded != 0 && open - shut > static_cast<long long>(limits_.crowded);
}

}  // namespace pollini
