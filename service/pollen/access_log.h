// The access log, written off the request path. A request's line goes into a buffer of its
// thread's own (one of a few, by thread, so threads do not wait for one another), numbered from
// one counter as it goes in; a writer thread takes what the buffers hold at least once every
// `every`, at once when one holds more than kEager bytes, and all of it when the log is closed (the
// service's stop, on SIGINT or SIGTERM), and writes the lines in the order of their numbers, so
// they keep the order they were added in (a client's requests one after the other are logged in
// that order, whichever thread answered each) and no line of a request that was answered is lost.
// A buffer grown past kMostHeld (an output that does not keep up) is written by the thread that
// adds to it, which so waits for it. A closed output loses the log, never a reply.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pollini {

class AccessLog {
  public:
    static constexpr std::size_t kEager = std::size_t{256} * 1024;
    static constexpr std::size_t kMostHeld = std::size_t{8} * 1024 * 1024;

    explicit AccessLog(int fd, std::chrono::milliseconds every = std::chrono::seconds(1));
    ~AccessLog() { close(); }
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    // One whole line, its newline included.
    void add(std::string_view line);
    // Writes all that was added and stops the writer; lines added later are written at once.
    void close();

  private:
    // Lines in the order added to one buffer, each with its number and where it ends.
    struct Lines {
        std::string text;
        struct Mark {
            uint64_t number;
            std::size_t end;
        };
        std::vector<Mark> marks;
        std::size_t first = 0;  // the marks already written (in `pending_` only)
    };
    struct alignas(64) Shard {
        std::mutex mutex;
        Lines lines;
    };
    void run();
    // Writes, in order, every line numbered before what the counter says now.
    void drain();
    void write_out(const std::string& text);

    int fd_;
    std::chrono::milliseconds every_;
    std::array<Shard, 16> shards_;
    std::atomic<uint64_t> next_number_{0};
    std::mutex drain_mutex_;         // one drain at a time; it owns pending_
    std::array<Lines, 16> pending_;  // taken from the shards, not yet written
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool eager_ = false;
    bool closing_ = false;
    std::atomic<bool> closed_{false};
    std::thread writer_;
};

}  // namespace pollini
