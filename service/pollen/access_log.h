// The access log, written off the request path: a request's line goes into a buffer (one of a few,
// by thread, so threads seldom wait for one another and a line is never split), and a writer
// thread writes what the buffers hold at least once every `every`, at once when one holds more
// than kEager bytes, and all of it when the log is closed (the service's stop, on SIGINT or
// SIGTERM), so no line of a request that was answered is lost. A buffer grown past kMostHeld (an
// output that does not keep up) is written by the thread that adds to it, which so waits for it.
// A closed output loses the log, never a reply.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace pollini {

class AccessLog {
  public:
    static constexpr std::size_t kEager = 256 * 1024;
    static constexpr std::size_t kMostHeld = 8 * 1024 * 1024;

    explicit AccessLog(int fd, std::chrono::milliseconds every = std::chrono::seconds(1));
    ~AccessLog() { close(); }
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    // One whole line, its newline included.
    void add(std::string_view line);
    // Writes all that was added and stops the writer; lines added later are written at once.
    void close();

  private:
    struct Shard {
        std::mutex mutex;
        std::string lines;
    };
    void run();
    // Writes what the shards hold now.
    void drain();
    void write_out(const std::string& text);

    int fd_;
    std::chrono::milliseconds every_;
    std::array<Shard, 16> shards_;
    std::mutex write_mutex_;  // one write of the output at a time, in order
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool eager_ = false;
    bool closing_ = false;
    std::atomic<bool> closed_{false};
    std::thread writer_;
};

}  // namespace pollini
