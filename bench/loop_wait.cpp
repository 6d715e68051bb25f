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

// The child's part: silent for both idle stretches, then a ping every 25 ms carrying when it was
// sent.
[[noreturn]] void send_pings(int fd) {
    usleep(static_cast<useconds_t>((2 * kIdleSeconds + 1) * 1'000'000));
    for (int i = 0; i < kPings; ++i) {
        int64_t t = now_us();
        if (write(fd, &t, sizeof t) != sizeof t) _exit(1);
        usleep(25'000);
    }
    _exit(0);
}

// A window's first events (expose, focus) are not idleness.
void drain(EventLoop& loop, Backend& backend) {
    for (int i = 0; i < 50; ++i) {
        auto fds = loop.poll_set();
        if (backend.wait(100, fds).empty()) break;
    }
}

// One wait of the backend, at most cap_ms, and what became due.
void wait_once(EventLoop& loop, Backend& backend, const Clock& clock, int64_t cap_ms) {
    int64_t timeout = std::min<int64_t>(cap_ms, *loop.next_deadline() - clock.now_ms());
    timeout = std::min<int64_t>(timeout, *loop.real_wait_ms());
    auto fds = loop.poll_set();
    backend.wait(static_cast<int>(timeout), fds);
    loop.run_io(fds);
    loop.run_due();
}

struct Stretch {
    int wakeups = 0;
    long switches = 0;
};

// The wake-ups and context switches over kIdleSeconds of waiting.
Stretch idle_stretch(EventLoop& loop, Backend& backend, const Clock& clock) {
    Stretch s;
    const long switches_before = context_switches();
    const int64_t idle_end = now_us() + kIdleSeconds * 1'000'000LL;
    while (now_us() < idle_end) {
        wait_once(loop, backend, clock, (idle_end - now_us()) / 1000 + 1);
        ++s.wakeups;
    }
    --s.wakeups;  // the wait that ends the stretch is the measurement's own
    s.switches = context_switches() - switches_before;
    return s;
}

void print(const char* kind, const Stretch& idle, const Stretch& with_clock, int clock_ticks,
           const std::vector<int64_t>& latency_us) {
    std::printf(
        "%s (%s): idle %d s with 2 descriptors watched and deadlines 1 h away: "
        "%d wake-ups of the loop, %ld context switches\n",
        kind, SDL_GetCurrentVideoDriver(), kIdleSeconds, std::max(0, idle.wakeups), idle.switches);
    std::printf(
        "%s: the same %d s with a clock due at each whole second: %d wake-ups of the loop for %d "
        "ticks, %ld context switches (goal: one a second)\n",
        kind, kIdleSeconds, std::max(0, with_clock.wakeups), clock_ticks, with_clock.switches);
    std::printf(
        "%s: a byte from another process reaches its handler in %.0f us median, "
        "%.0f us max (%d pings)\n",
        kind, static_cast<double>(latency_us[latency_us.size() / 2]),
        static_cast<double>(latency_us.back()), kPings);
}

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
    if (child == 0) send_pings(p[1]);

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
    drain(loop, *backend);
    const Stretch idle = idle_stretch(loop, *backend, clock);

    // A clock of the time: due at each whole second of the clock, re-armed when it runs.
    int ticks = 0;
    std::function<void()> arm_tick = [&] {
        loop.after(1000 - clock.now_ms() % 1000, [&] {
            ++ticks;
            arm_tick();
        });
    };
    arm_tick();
    const Stretch with_clock = idle_stretch(loop, *backend, clock);
    const int clock_ticks = ticks;
    while (latency_us.size() < kPings) wait_once(loop, *backend, clock, 5'000);
    waitpid(child, nullptr, 0);

    std::sort(latency_us.begin(), latency_us.end());
    print(window ? "window" : "headless", idle, with_clock, clock_ticks, latency_us);
    return 0;
}
