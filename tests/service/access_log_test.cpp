// The access log written in batches: lines added by many threads at once all reach the output
// whole and once, within the flush interval while it runs and all of them at close; lines added
// one after the other by different threads keep that order, however the writer's rounds fall;
// lines added after the close are written at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "service/pollen/access_log.h"

namespace pollini {
namespace {

// A pipe read on another thread, so that a full pipe never holds the writer.
class Output {
  public:
    Output() {
        EXPECT_EQ(::pipe(fds_), 0);
        reader_ = std::thread([this] {
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
                std::lock_guard lock(mutex_);
                text_.append(buffer, static_cast<size_t>(n));
            }
        });
    }
    ~Output() {
        close_writing();
        reader_.join();
        ::close(fds_[0]);
    }
    int fd() const { return fds_[1]; }
    void close_writing() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

  private:
    int fds_[2] = {-1, -1};
    std::thread reader_;
    std::mutex mutex_;
    std::string text_;
};

TEST(AccessLog, LinesFromManyThreadsAllArriveWholeAndOnce) {
    Output out;
    constexpr int kThreads = 12, kLines = 20000;
    {
        AccessLog log(out.fd(), std::chrono::milliseconds(50));
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i)
                    log.add("thread " + std::to_string(t) + " line " + std::to_string(i) +
                            std::string(static_cast<size_t>(i % 90), '.') + "\n");
            });
        for (auto& th : threads) th.join();
        log.close();
        log.add("after the close\n");
    }
    out.close_writing();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::istringstream lines(out.text());
    std::map<int, int> next;  // each thread's lines in its order
    std::string line;
    int count = 0;
    bool after = false;
    while (std::getline(lines, line)) {
        if (line == "after the close") {
            after = true;
            continue;
        }
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_EQ(line.size(), line.find('.') == std::string::npos
                                   ? line.size()
                                   : line.find('.') + static_cast<size_t>(i % 90))
            << line;
        EXPECT_EQ(next[t]++, i) << "thread " << t;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
    EXPECT_TRUE(after);
}

TEST(AccessLog, LinesAddedOneAfterTheOtherByDifferentThreadsKeepTheirOrder) {
    Output out;
    constexpr int kThreads = 6, kLines = 6000;
    {
        // A round every millisecond, so many rounds fall between two lines of a turn.
        AccessLog log(out.fd(), std::chrono::milliseconds(1));
        std::atomic<int> turn{0};
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (;;) {
                    const int now = turn.load();
                    if (now >= kLines) return;
                    if (now % kThreads != t) continue;
                    log.add(std::to_string(now) + "\n");
                    turn.store(now + 1);
                }
            });
        for (auto& th : threads) th.join();
    }
    out.close_writing();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::istringstream lines(out.text());
    std::string line;
    int expected = 0;
    while (std::getline(lines, line)) ASSERT_EQ(line, std::to_string(expected++));
    EXPECT_EQ(expected, kLines);
}

TEST(AccessLog, WhileItRunsLinesAreWrittenWithinTheInterval) {
    Output out;
    AccessLog log(out.fd(), std::chrono::milliseconds(100));
    log.add("one\n");
    const auto start = std::chrono::steady_clock::now();
    while (out.text().empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(out.text(), "one\n");
    // Generous for a loaded machine, and still far short of holding lines until the close.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace pollini
