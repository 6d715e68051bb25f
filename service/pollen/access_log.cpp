#include "service/pollen/access_log.h"

#include <unistd.h>

#include <cerrno>

namespace pollini {

AccessLog::AccessLog(int fd, std::chrono::milliseconds every) : fd_(fd), every_(every) {
    writer_ = std::thread([this] { run(); });
}

void AccessLog::add(std::string_view line) {
    bool write_now = false;
    {
        std::lock_guard<std::mutex> lock(lines_mutex_);
        lines_.append(line);
        // Once closed (judged under the buffer's lock, which the last drain takes after closing),
        // or when the writer does not keep up, the buffer is written by this thread.
        write_now = closed_.load(std::memory_order_acquire) || lines_.size() > kMostHeld;
        if (!write_now && lines_.size() > kEager) {
            std::lock_guard<std::mutex> wake(wake_mutex_);
            eager_ = true;
            wake_.notify_one();
        }
    }
    if (write_now) drain();
}

void AccessLog::write_locked(const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a closed output loses the log, never the reply
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

void AccessLog::drain() {
    // The writer's lock before the buffer is taken out, so batches reach the output in order.
    std::lock_guard<std::mutex> order(write_mutex_);
    std::string batch;
    {
        std::lock_guard<std::mutex> lock(lines_mutex_);
        batch.swap(lines_);
    }
    if (!batch.empty()) write_locked(batch);
}

void AccessLog::run() {
    std::unique_lock<std::mutex> lock(wake_mutex_);
    while (!closing_) {
        wake_.wait_for(lock, every_, [this] { return closing_ || eager_; });
        eager_ = false;
        lock.unlock();
        drain();
        lock.lock();
    }
}

void AccessLog::close() {
    {
        std::lock_guard<std::mutex> lock(wake_mutex_);
        if (closing_) return;
        closing_ = true;
        wake_.notify_one();
    }
    if (writer_.joinable()) writer_.join();
    closed_.store(true, std::memory_order_release);
    // What came in while the writer made its last round.
    drain();
}

}  // namespace pollini
