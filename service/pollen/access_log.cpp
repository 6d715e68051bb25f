#include "service/pollen/access_log.h"

#include <unistd.h>

#include <cerrno>

namespace pollini {

namespace {

// Each thread keeps to one shard, given in turn as threads first add a line.
std::size_t shard_of_this_thread(std::size_t shards) {
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed);
    return mine % shards;
}

}  // namespace

AccessLog::AccessLog(int fd, std::chrono::milliseconds every) : fd_(fd), every_(every) {
    writer_ = std::thread([this] { run(); });
}

void AccessLog::add(std::string_view line) {
    Shard& shard = shards_[shard_of_this_thread(shards_.size())];
    std::string full;
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        shard.lines.append(line);
        // Once closed (judged under the shard's lock, which the last drain takes after closing),
        // a line is written at once.
        if (closed_.load(std::memory_order_acquire) || shard.lines.size() > kMostHeld) {
            full.swap(shard.lines);
        } else if (shard.lines.size() > kEager) {
            std::lock_guard<std::mutex> wake(wake_mutex_);
            eager_ = true;
            wake_.notify_one();
        }
    }
    if (!full.empty()) write_out(full);
}

void AccessLog::write_out(const std::string& text) {
    std::lock_guard<std::mutex> lock(write_mutex_);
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
    std::string batch;
    for (auto& shard : shards_) {
        std::lock_guard<std::mutex> lock(shard.mutex);
        batch.append(shard.lines);
        shard.lines.clear();
    }
    if (!batch.empty()) write_out(batch);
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
