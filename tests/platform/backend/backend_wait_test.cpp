// The backends sleep on the loop's descriptors: a wait returns as soon as one is ready, with its
// revents set, and a wait with nothing ready lasts its whole time-out. The window backend is
// tested when a display is there (CTest runs it under a virtual X server).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/backend/backend.h"

namespace {

using namespace platform;

std::unique_ptr<Backend> make(bool window) {
    auto device = *find_device("iphone5");
    auto b = window ? make_window_backend(device) : make_headless_backend(device);
    EXPECT_TRUE(b) << b.error();
    return std::move(b).value_or(nullptr);
}

int64_t ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 t)
        .count();
}

void wakes_for_a_ready_descriptor(Backend& backend) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::vector<pollfd> fds{{p[0], POLLIN, 0}};

    // Nothing ready: the whole (short) time-out passes and nothing is reported.
    auto start = std::chrono::steady_clock::now();
    for (;;) {  // a window may bring its own first events (expose, focus) before it sleeps
        auto events = backend.wait(50, fds);
        if (events.empty()) break;
        ASSERT_LT(ms_since(start), 5000);
    }
    EXPECT_EQ(fds[0].revents, 0);

    // Ready: the wait ends long before its time-out, saying which descriptor is ready.
    ASSERT_EQ(write(p[1], "x", 1), 1);
    start = std::chrono::steady_clock::now();
    backend.wait(20'000, fds);
    EXPECT_LT(ms_since(start), 10'000);
    EXPECT_TRUE(fds[0].revents & POLLIN);
    EXPECT_EQ(fds.size(), 1u);  // the backend's own descriptors are not left in the set
    close(p[0]);
    close(p[1]);
}

TEST(BackendWait, HeadlessWakesForAReadyDescriptor) {
    auto backend = make(false);
    ASSERT_TRUE(backend);
    wakes_for_a_ready_descriptor(*backend);
}

TEST(BackendWait, WindowWakesForAReadyDescriptor) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    auto backend = make(true);
    ASSERT_TRUE(backend);
    wakes_for_a_ready_descriptor(*backend);
}

TEST(BackendWait, WindowWithoutDisplayConnectionWaitsInSlices) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    // SDL's dummy driver gives a window with no connection to poll: the fallback path.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto backend = make(true);
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(backend);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
    wakes_for_a_ready_descriptor(*backend);
}

}  // namespace
