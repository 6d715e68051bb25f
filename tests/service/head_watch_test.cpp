// The request-head deadline and the room kept for new connections, on socket pairs: the watch
// holds one end as a connection's socket, the test reads the other to see whether it was shut.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "service/pollen/head_watch.h"
#include "service/pollen/open_files.h"

namespace pollini {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Pair {
    int watched = -1, peer = -1;
    Pair() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        watched = fds[0];
        peer = fds[1];
    }
    ~Pair() {
        ::close(watched);
        ::close(peer);
    }
    // The peer reads the end of the stream once the watched end is shut down.
    bool shut() const {
        char byte;
        ssize_t n = ::recv(peer, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
};

// Where each test's times count from.
const HeadWatch::Clock::time_point kStart{};

TEST(HeadWatch, AHeadLateByTheDeadlineIsShutWhateverCameBefore) {
    HeadWatch watch({seconds(10), 0, seconds(1)});
    Pair waiting, arrived, kept_alive, early;
    watch.opened(&waiting, waiting.watched, kStart);
    watch.opened(&arrived, arrived.watched, kStart);
    watch.head_arrived(&arrived);  // answering takes as long as it takes
    watch.opened(&kept_alive, kept_alive.watched, kStart);
    watch.head_arrived(&kept_alive);
    watch.reply_done(&kept_alive, kStart + seconds(8));  // the next head is awaited from here
    watch.opened(&early, early.watched, kStart + seconds(5));

    EXPECT_EQ(watch.sweep(kStart + milliseconds(9999)), 0u);
    EXPECT_FALSE(waiting.shut());

    EXPECT_EQ(watch.sweep(kStart + seconds(10)), 1u);
    EXPECT_TRUE(waiting.shut());
    EXPECT_FALSE(arrived.shut());
    EXPECT_FALSE(kept_alive.shut());
    EXPECT_FALSE(early.shut());

    EXPECT_EQ(watch.sweep(kStart + seconds(15)), 1u);  // the connection opened 5 s later
    EXPECT_TRUE(early.shut());
    EXPECT_EQ(watch.sweep(kStart + seconds(18)), 1u);  // 10 s after the previous reply
    EXPECT_TRUE(kept_alive.shut());
    EXPECT_FALSE(arrived.shut());
    EXPECT_EQ(watch.sweep(kStart + seconds(100)), 0u);  // each is shut once
}

TEST(HeadWatch, WhenCrowdedTheHeadsThatWaitedLongestMakeRoom) {
    HeadWatch watch({seconds(10), 3, seconds(1)});
    std::vector<Pair> pairs(6);
    // Opened 0, 1, 2, 3 and 4 s in; the first is answering its request, the last is too young
    // to be sent away.
    for (std::size_t i = 0; i < 5; ++i) {
        watch.opened(&pairs[i], pairs[i].watched, kStart + seconds(static_cast<int>(i)));
    }
    watch.head_arrived(&pairs[0]);
    auto now = kStart + milliseconds(4500);
    EXPECT_EQ(watch.sweep(now), 2u);  // five open, three is the room: the two oldest waiting
    EXPECT_FALSE(pairs[0].shut());
    EXPECT_TRUE(pairs[1].shut());
    EXPECT_TRUE(pairs[2].shut());
    EXPECT_FALSE(pairs[3].shut());
    EXPECT_FALSE(pairs[4].shut());
    EXPECT_EQ(watch.sweep(now), 0u);  // those shut down no longer count

    watch.closed(&pairs[1]);
    watch.closed(&pairs[2]);
    watch.opened(&pairs[5], pairs[5].watched, now);
    EXPECT_EQ(watch.sweep(now), 1u);
    EXPECT_TRUE(pairs[3].shut());

    // Nothing old enough to send away: the newest stay, crowded or not.
    watch.opened(&pairs[2], pairs[2].watched, now);
    EXPECT_EQ(watch.sweep(now), 0u);
    EXPECT_FALSE(pairs[4].shut());
    EXPECT_EQ(watch.sweep(now + milliseconds(500)), 1u);  // and then it is
    EXPECT_TRUE(pairs[4].shut());
}

TEST(HeadWatch, ShutAtOnceAndForgottenWhenClosed) {
    HeadWatch watch({seconds(10), 0, seconds(1)});
    Pair garbage, gone;
    watch.opened(&garbage, garbage.watched, kStart);
    watch.shut(&garbage);
    EXPECT_TRUE(garbage.shut());
    watch.opened(&gone, gone.watched, kStart);
    watch.closed(&gone);
    EXPECT_EQ(watch.sweep(kStart + seconds(60)), 0u);  // a closed socket is never touched again
    EXPECT_FALSE(gone.shut());
}

TEST(HeadWatch, ItsThreadSweepsOnItsOwn) {
    HeadWatch watch({milliseconds(50), 0, seconds(1)});
    Pair late;
    watch.opened(&late, late.watched, HeadWatch::Clock::now());
    watch.start(milliseconds(10));
    for (int i = 0; i < 500 && !late.shut(); ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(late.shut());
    watch.stop();
}

TEST(OpenFiles, ConnectionsStayBelowTheOpenFileLimit) {
    for (rlim_t files : {rlim_t{64}, rlim_t{256}, rlim_t{1024}, rlim_t{4096}, RLIM_INFINITY}) {
        for (unsigned threads : {2u, 8u}) {
            SCOPED_TRACE(std::to_string(files) + " files, " + std::to_string(threads) + " threads");
            unsigned limit = connection_limit(files, threads);
            EXPECT_GE(limit, 1u);
            EXPECT_LE(limit, kMostConnections);
            if (files <= kMostConnections) {
                EXPECT_LT(limit + 2 * threads, files);
            }
            if (limit > 8) {
                EXPECT_LT(crowded_above(limit), limit);
            }
        }
    }
    EXPECT_EQ(connection_limit(RLIM_INFINITY, 8), kMostConnections);
}

}  // namespace
}  // namespace pollini
