// The event loop asleep on descriptors: with two descriptors watched and a timer and a real-time
// deadline an hour away, it counts the backend's wake-ups over an idle stretch (the goal is none),
// then over a stretch with a clock re-armed at each whole second, as a shown clock of the time is
// (the goal is one a second), then measures how soon a byte written by another process reaches
// its handler. Run with "headless" or "window" (the latter needs a display).
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/core/clock.h"
#include "platform/core/event_loop.h"

namespace {

using namespace platform;

int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The process's voluntary context switches so far: each sleep that ended is one.
long context_switches() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long n = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) break;
    std::fclose(f);
    return n;
}

constexpr int kIdleSeconds = 3;
constexpr int kPings = 40;

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "window") == 0;
    auto made = window ? make_window_backend(*find_device("iphone5"))
                       : make_headless_backend(*find_device("iphone5"));
    if (!made) {
        std::fprintf(stderr, "no backend: %s\n", made.error().c_str());
        return 3;
    }
    const std::unique_ptr<Backend> backend = std::move(*made);
    int p[2], sv[2];
    if (pipe(p) != 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 1;

    const pid_t child = fork();
    if (child == 0) {
        // Silent for both idle stretches, then a ping every 25 ms carrying when it was sent.
        usleep(static_cast<useconds_t>((2 * kIdleSeconds + 1) * 1'000'000));
        for (int i = 0; i < kPings; ++i) {
            int64_t t = now_us();
            if (write(p[1], &t, sizeof t) != sizeof t) _exit(1);
            usleep(25'000);
        }
        _exit(0);
    }

    RealClock clock;
    EventLoop loop(clock);
    std::vector<int64_t> latency_us;
    loop.watch(p[0], IoReadable, [&](unsigned) {
        int64_t sent = 0;
        if (read(p[0], &sent, sizeof sent) == sizeof sent) latency_us.push_back(now_us() - sent);
    });
    loop.watch(sv[0], IoReadable, [](unsigned) {});  // never written: watched, idle
    loop.after(3'600'000, [] {});
    loop.after_real(3'600'000, [] {});

    auto drain = [&] {  // a window's first events (expose, focus) are not idleness
        for (int i = 0; i < 50; ++i) {
            auto fds = loop.poll_set();
            if (backend->wait(100, fds).empty()) break;
        }
    };
    drain();

    auto wait_once = [&](int64_t cap_ms) {
        int64_t timeout = std::min<int64_t>(cap_ms, *loop.next_deadline() - clock.now_ms());
        timeout = std::min<int64_t>(timeout, *loop.real_wait_ms());
        auto fds = loop.poll_set();
        backend->wait(static_cast<int>(timeout), fds);
        loop.run_io(fds);
        loop.run_due();
    };

    // The wake-ups and context switches over kIdleSeconds of waiting.
    auto idle_stretch = [&](int& wakeups, long& switches) {
        wakeups = 0;
        const long switches_before = context_switches();
        const int64_t idle_end = now_us() + kIdleSeconds * 1'000'000LL;
        while (now_us() < idle_end) {
            wait_once((idle_end - now_us()) / 1000 + 1);
            ++wakeups;
        }
        --wakeups;  // the wait that ends the stretch is the measurement's own
        switches = context_switches() - switches_before;
    };
    int wakeups = 0;
    long switches = 0;
    idle_stretch(wakeups, switches);

    // A clock of the time: due at each whole second of the clock, re-armed when it runs.
    int ticks = 0;
    std::function<void()> arm_tick = [&] {
        loop.after(1000 - clock.now_ms() % 1000, [&] {
            ++ticks;
            arm_tick();
        });
    };
    arm_tick();
    int clock_wakeups = 0;
    long clock_switches = 0;
    idle_stretch(clock_wakeups, clock_switches);
    const int clock_ticks = ticks;
    while (latency_us.size() < kPings) wait_once(5'000);
    waitpid(child, nullptr, 0);

    std::sort(latency_us.begin(), latency_us.end());
    std::printf(
        "%s (%s): idle %d s with 2 descriptors watched and deadlines 1 h away: "
        "%d wake-ups of the loop, %ld context switches\n",
        window ? "window" : "headless", SDL_GetCurrentVideoDriver(), kIdleSeconds,
        std::max(0, wakeups), switches);
    std::printf(
        "%s: the same %d s with a clock due at each whole second: %d wake-ups of the loop for %d "
        "ticks, %ld context switches (goal: one a second)\n",
        window ? "window" : "headless", kIdleSeconds, std::max(0, clock_wakeups), clock_ticks,
        clock_switches);
    std::printf(
        "%s: a byte from another process reaches its handler in %.0f us median, "
        "%.0f us max (%d pings)\n",
        window ? "window" : "headless", static_cast<double>(latency_us[latency_us.size() / 2]),
        static_cast<double>(latency_us.back()), kPings);
    return 0;
}
