// Which connections still owe the head of a request (its line and header fields), and since
// when. The library's idle time-out starts again with every byte, so a client that sends a header
// line every few seconds would hold its connection for ever; here a head has a deadline of its
// own, counted from the connection's opening or from the previous reply, which no byte extends.
// A connection past it is shut down (shutdown(2): the library then reads the end of the stream
// and closes the connection itself). While more connections are open than the service keeps
// room for, the ones whose head has waited longest are shut down too, so that a new client
// always finds a place. The connections are kept in shards of their own lock, so the threads that
// answer requests seldom wait for one another.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace pollini {

class HeadWatch {
  public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        Clock::duration head_deadline = std::chrono::seconds(10);
        // More connections open than this (not counting those already shut down): the heads that
        // waited longest are shut down until no more are. 0: never.
        std::size_t crowded = 0;
        // Only a head that has waited at least this long is shut down to make room.
        Clock::duration evictable_after = std::chrono::seconds(1);
    };

    explicit HeadWatch(Limits limits) : limits_(limits) {}
    HeadWatch(const HeadWatch&) = delete;
    HeadWatch& operator=(const HeadWatch&) = delete;
    ~HeadWatch() { stop(); }

    // A thread sweeps at this pace (and at once when a connection makes the service crowded)
    // until stop().
    void start(Clock::duration every);
    void stop();

    // A connection's place in the watch: told of its heads and replies without a lock (the server
    // keeps it with the connection), valid until closed().
    class Slot;

    // A connection (any pointer naming it) on socket fd, awaiting its first head from now.
    Slot* opened(const void* connection, int fd, Clock::time_point now);
    void head_arrived(const void* connection);
    void head_arrived(Slot* slot);
    // Its reply is done; the next request's head is awaited from now.
    void reply_done(const void* connection, Clock::time_point now);
    void reply_done(Slot* slot, Clock::time_point now);
    // Shut down now, whatever it awaits.
    void shut(const void* connection);
    // Gone: its socket may be closed and its number reused once this returns.
    void closed(const void* connection);

    // Shuts down what is late or, while crowded, waited longest; returns how many.
    std::size_t sweep(Clock::time_point now);

  private:
    Slot* find(const void* connection);
    struct Shard {
        std::mutex mutex;
        std::unordered_map<const void*, std::unique_ptr<Slot>> entries;
    };
    Shard& shard_of(const void* connection);
    void shut_locked(Slot& entry);
    bool crowded() const;

    Limits limits_;
    std::array<Shard, 16> shards_;
    std::atomic<std::size_t> open_{0};        // entries in all the shards
    std::atomic<std::size_t> shut_count_{0};  // entries shut down and not yet closed
    std::mutex mutex_;                        // the sweeper's sleep and its stop
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread sweeper_;
};

class HeadWatch::Slot {
  public:
    Slot(int socket, Clock::time_point now)
        : fd(socket), awaiting_since(now.time_since_epoch().count()) {}
    const int fd;
    // Written by the connection's thread, read by the sweeper.
    std::atomic<Clock::rep> awaiting_since;
    std::atomic<bool> awaiting_head{true};
    bool shut = false;  // under its shard's lock
};

}  // namespace pollini
