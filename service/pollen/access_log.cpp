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
    bool write_now = false;
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        // Numbered under the shard's lock: a drain that read the counter after this line's number
        // was taken finds the line in the shard once it holds the lock.
        const uint64_t number = next_number_.fetch_add(1, std::memory_order_acq_rel);
        shard.lines.text.append(line);
        shard.lines.marks.push_back({number, shard.lines.text.size()});
        // Once closed, or when the writer does not keep up, this thread writes.
        write_now = closed_.load(std::memory_order_acquire) || shard.lines.text.size() > kMostHeld;
        if (!write_now && shard.lines.text.size() > kEager) {
            std::lock_guard<std::mutex> wake(wake_mutex_);
            eager_ = true;
            wake_.notify_one();
        }
    }
    if (write_now) drain();
}

void AccessLog::write_out(const std::string& text) {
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
    std::lock_guard<std::mutex> lock(drain_mutex_);
    // Every line numbered below this is in a shard by the time its lock is taken below.
    const uint64_t below = next_number_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < shards_.size(); ++i) {
        Lines taken;
        {
            std::lock_guard<std::mutex> shard(shards_[i].mutex);
            taken.text.swap(shards_[i].lines.text);
            taken.marks.swap(shards_[i].lines.marks);
        }
        Lines& p = pending_[i];
        if (p.marks.size() == p.first) {
            p = std::move(taken);
        } else {
            const std::size_t base = p.text.size();
            p.text += taken.text;
            for (auto m : taken.marks) p.marks.push_back({m.number, base + m.end});
        }
    }
    // The lines in number order: each buffer is in order already, so the least first line wins.
    std::string batch;
    for (;;) {
        Lines* least = nullptr;
        for (auto& p : pending_)
            if (p.first < p.marks.size() && p.marks[p.first].number < below &&
                (!least || p.marks[p.first].number < least->marks[least->first].number))
                least = &p;
        if (!least) break;
        const std::size_t start = least->first == 0 ? 0 : least->marks[least->first - 1].end;
        batch.append(least->text, start, least->marks[least->first].end - start);
        ++least->first;
    }
    // What was written leaves the pending buffers; lines numbered later wait for the next drain.
    for (auto& p : pending_) {
        if (p.first == 0) continue;
        const std::size_t done = p.marks[p.first - 1].end;
        p.text.erase(0, done);
        p.marks.erase(p.marks.begin(), p.marks.begin() + static_cast<std::ptrdiff_t>(p.first));
        for (auto& m : p.marks) m.end -= done;
        p.first = 0;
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
