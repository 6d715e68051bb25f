// The loop's work from outside: watched descriptors reach their handlers with what is ready, a
// handler may change the watches under it, real-time deadlines follow the steady clock alone, and
// holds count work in flight.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"

namespace {

using namespace platform;

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    int reader() const { return fds[0]; }
    int writer() const { return fds[1]; }
    void put(const char* s) { ASSERT_GT(write(fds[1], s, 1), 0); }
};

// What poll() says of the loop's descriptors right now.
std::vector<pollfd> ready_now(const EventLoop& loop) {
    auto fds = loop.poll_set();
    poll(fds.data(), static_cast<nfds_t>(fds.size()), 0);
    return fds;
}

class LoopIo : public ::testing::Test {
  protected:
    VirtualClock app_clock{1'000'000};
    int64_t real = 5'000;
    EventLoop loop{app_clock, [this] { return real; }};
};

TEST_F(LoopIo, ReadableWatchRunsOnlyOnceDataIsThere) {
    Pipe p;
    std::vector<unsigned> seen;
    loop.watch(p.reader(), IoReadable, [&](unsigned ready) {
        seen.push_back(ready);
        char c;
        ASSERT_EQ(read(p.reader(), &c, 1), 1);
    });
    ASSERT_EQ(loop.poll_set().size(), 1u);
    EXPECT_EQ(loop.poll_set()[0].events, POLLIN);
    EXPECT_FALSE(loop.run_io(ready_now(loop)));
    p.put("x");
    EXPECT_TRUE(loop.run_io(ready_now(loop)));
    EXPECT_EQ(seen, std::vector<unsigned>{IoReadable});
    EXPECT_FALSE(loop.run_io(ready_now(loop)));  // drained
}

TEST_F(LoopIo, EachWatchIsToldOnlyWhatItAskedFor) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(write(sv[1], "y", 1), 1);  // sv[0] is now readable as well as writable
    std::vector<std::string> log;
    WatchId w =
        loop.watch(sv[0], IoWritable, [&](unsigned r) { log.push_back("w" + std::to_string(r)); });
    loop.watch(sv[0], IoReadable, [&](unsigned r) { log.push_back("r" + std::to_string(r)); });
    loop.run_io(ready_now(loop));
    EXPECT_EQ(log, (std::vector<std::string>{"w2", "r1"}));

    // Asking for nothing leaves the watch out of the poll set.
    log.clear();
    loop.change_watch(w, 0);
    EXPECT_EQ(loop.poll_set().size(), 1u);
    loop.run_io(ready_now(loop));
    EXPECT_EQ(log, (std::vector<std::string>{"r1"}));

    // A hang-up reaches the handler as an error with what was asked.
    log.clear();
    close(sv[1]);
    loop.run_io(ready_now(loop));
    EXPECT_EQ(log, (std::vector<std::string>{"r" + std::to_string(IoReadable | IoError)}));
    close(sv[0]);
}

TEST_F(LoopIo, AHandlerMayDropTheOtherWatchesOfTheSameRound) {
    Pipe a, b;
    WatchId second = 0;
    int first_runs = 0, second_runs = 0;
    loop.watch(a.reader(), IoReadable, [&](unsigned) {
        ++first_runs;
        loop.unwatch(second);
    });
    second = loop.watch(b.reader(), IoReadable, [&](unsigned) { ++second_runs; });
    a.put("1");
    b.put("2");
    loop.run_io(ready_now(loop));
    EXPECT_EQ(first_runs, 1);
    EXPECT_EQ(second_runs, 0);
    EXPECT_EQ(loop.watched(), 1u);
}

TEST_F(LoopIo, RealDeadlinesFollowTheSteadyClockNotTheAppClock) {
    std::vector<int> fired;
    loop.after_real(300, [&] { fired.push_back(300); });
    TimerId cancelled = loop.after_real(100, [&] { fired.push_back(100); });
    loop.after_real(200, [&] { fired.push_back(200); });
    loop.cancel(cancelled);
    EXPECT_EQ(loop.real_wait_ms(), 200);
    // The app clock moving on, however far, fires none of them, nor does it wake the loop.
    app_clock.advance(3'600'000);
    EXPECT_FALSE(loop.next_deadline());
    EXPECT_FALSE(loop.run_due());
    EXPECT_FALSE(loop.run_io({}));
    real += 250;
    EXPECT_TRUE(loop.run_io({}));
    EXPECT_EQ(fired, std::vector<int>{200});
    EXPECT_EQ(loop.real_wait_ms(), 50);
    real += 1000;
    loop.run_io({});
    EXPECT_EQ(fired, (std::vector<int>{200, 300}));
    EXPECT_FALSE(loop.real_wait_ms());
}

TEST_F(LoopIo, ADeadlineSetByADeadlineWaitsForItsOwnTime) {
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        loop.after_real(0, again);
    };
    loop.after_real(0, again);
    // A deadline of 0 set while running waits for the next round, so a round always ends.
    EXPECT_TRUE(loop.run_io({}));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(loop.real_wait_ms(), 0);
    loop.run_io({});
    EXPECT_EQ(runs, 2);
}

TEST_F(LoopIo, HoldsCountWorkInFlight) {
    EXPECT_EQ(loop.in_flight(), 0u);
    {
        auto a = loop.hold();
        auto b = loop.hold();
        EXPECT_EQ(loop.in_flight(), 2u);
        auto moved = std::move(a);
        EXPECT_EQ(loop.in_flight(), 2u);
        b.release();
        b.release();
        EXPECT_EQ(loop.in_flight(), 1u);
    }
    EXPECT_EQ(loop.in_flight(), 0u);
}

}  // namespace
