// What a run says of itself with --stats, on standard error, for bench/ to read: how long a run
// for a person lasted and what it cost, and the start, frame and memory figures of any run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host.h"

namespace app {

// Runs the app for a person until it is closed (Host::run_interactive); with `stats`, then says
// "run-seconds=S frames-after-start=N context-switches=N".
void run_for_a_person(platform::Host& host, bool stats);

// "first-frame-us=N frames=N wakeups=N peak-rss-kb=N frame-us-p50=N frame-us-p99=N
// measured-frames=N" for the run so far.
void print_run_figures(const platform::Host& host);

// The frame time below which `percent` per cent of the frames fall, from times sorted in
// ascending order; 0 when there are none.
long long frame_time_percentile(const std::vector<int64_t>& sorted_us, size_t percent);

}  // namespace app
