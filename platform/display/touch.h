// Touch input in content units: the phases of one finger, and taps with their count (a double tap
// is a tap counting two or more).
#pragma once

#include <cstdint>

namespace platform {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    TouchPhase phase;
    float x, y;              // where the finger is now
    float start_x, start_y;  // where it came down
    int64_t time_ms;
};

struct TapEvent {
    float x, y;
    int count;
};

}  // namespace platform
