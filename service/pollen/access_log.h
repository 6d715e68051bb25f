// The access log, written off the request path: a request's line is appended to a buffer (under a
// lock held only for the copy, so lines keep the order they were added in and are never split),
// and a writer thread writes what the buffer holds at least once every `every`, at once when it
// holds more than kEager bytes, and all of it when the log is closed (the service's stop, on
// SIGINT or SIGTERM), so no line of a request that was answered is lost. A buffer grown past
// kMostHeld (an output that does not keep up) is written by the thread that adds to it, which so
// waits for it. A closed output loses the log, never a reply.
#pragma once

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
    void run();
    // Writes what the buffer holds now.
    void drain();
    // Writes the text; the caller holds write_mutex_.
    void write_locked(const std::string& text);

    int fd_;
    std::chrono::milliseconds every_;
    std::mutex lines_mutex_;
    std::string lines_;
    std::mutex write_mutex_;  // one write of the output at a time, in order
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool eager_ = false;
    bool closing_ = false;
    std::atomic<bool> closed_{false};
    std::thread writer_;
};

}  // namespace pollini
