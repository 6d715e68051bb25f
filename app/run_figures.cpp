/*
 * Measures a run and reports it on standard error. The interactive path takes its counts before
 * handing control to the host and subtracts them afterwards, so its line covers only the time
 * inside that call. The other report works from the host's accumulated stats, sorting a copy of
 * the frame times before asking for percentiles.
 */
#include "app/run_figures.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace app {

namespace {

// A high-water mark for the whole process, which does not fall when memory is freed.
long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Voluntary and involuntary switches together, counted since the process began, so a caller needs
// two readings to cost an interval.
long context_switches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

}  // namespace

void run_for_a_person(platform::Host& host, bool stats) {
    const long switches_before = context_switches();
    const auto idle_start = host.clock().now_ms();
    const auto frames_before = host.stats().frames;
    host.run_interactive();
    if (!stats) return;
    const double seconds = static_cast<double>(host.clock().now_ms() - idle_start) / 1000.0;
    std::fprintf(stderr, "run-seconds=%.2f frames-after-start=%llu context-switches=%ld\n", seconds,
                 static_cast<unsigned long long>(host.stats().frames - frames_before),
                 context_switches() - switches_before);
}

// The index is size * percent / 100, held to the last element: 200 times at 99 read index 198, and
// 10 times at 100 read index 9 instead of 10.
long long frame_time_percentile(const std::vector<int64_t>& sorted_us, size_t percent) {
    if (sorted_us.empty()) return 0;
    return static_cast<long long>(
        sorted_us[std::min(sorted_us.size() - 1, sorted_us.size() * percent / 100)]);
}

void print_run_figures(const platform::Host& host) {
    const auto& s = host.stats();
    // A copy, because the host is const here and its times are not taken to be in order.
    auto times = s.frame_us;
    std::sort(times.begin(), times.end());
    std::fprintf(stderr,
                 "first-frame-us=%lld frames=%llu wakeups=%llu peak-rss-kb=%ld "
                 "frame-us-p50=%lld frame-us-p99=%lld measured-frames=%zu beneath-drawn=%llu "
                 "beneath-copied=%llu\n",
                 static_cast<long long>(s.first_frame_us),
                 static_cast<unsigned long long>(s.frames),
                 static_cast<unsigned long long>(s.wakeups), peak_rss_kb(),
                 frame_time_percentile(times, 50), frame_time_percentile(times, 99), times.size(),
                 static_cast<unsigned long long>(s.beneath_drawn),
                 static_cast<unsigned long long>(s.beneath_copied));
}

}  // namespace app
