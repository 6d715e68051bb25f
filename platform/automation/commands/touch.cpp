// Touch commands: a finger on the frontmost visible match of a selector.
#include "platform/automation/arguments.h"
#include "platform/automation/commands/families.h"

namespace platform {

namespace {

// A tap holds the finger down this long; the taps of a double tap are this far apart.
constexpr int64_t kTapHoldMs = 50;
constexpr int64_t kDoubleTapGapMs = 100;
constexpr int kDragSteps = 10;
constexpr int64_t kDragStepMs = 16;
constexpr int64_t kDragRestMs = 100;
// Content units a drag may move in either direction.
constexpr double kLongestDrag = 100000;

}  // namespace

void add_touch_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    auto tap = [&d, &host](float x, float y) {
        d.touch(TouchPhase::Began, x, y);
        host.advance(kTapHoldMs);
        d.touch(TouchPhase::Ended, x, y);
    };
    d.add_touch_command("tap", 1, [tap](const ScriptLine&, float x, float y) -> Result {
        tap(x, y);
        return {};
    });
    d.add_touch_command("double-tap", 1,
                        [tap, &host](const ScriptLine&, float x, float y) -> Result {
                            tap(x, y);
                            host.advance(kDoubleTapGapMs);
                            tap(x, y);
                            return {};
                        });
    d.add_touch_command("press", 1, [&d](const ScriptLine&, float x, float y) -> Result {
        d.touch(TouchPhase::Began, x, y);
        return {};
    });
    d.add_command("release", 0, [&d](const ScriptLine&) -> Result {
        d.touch(TouchPhase::Ended, d.last_x(), d.last_y());
        return {};
    });
    d.add_touch_command("drag", 3, [&d, &host](const ScriptLine& l, float x, float y) -> Result {
        Args a(l);
        float dx = a.number(1, -kLongestDrag, kLongestDrag, "a distance across");
        float dy = a.number(2, -kLongestDrag, kLongestDrag, "a distance down");
        if (!a.ok()) return a.status();
        d.touch(TouchPhase::Began, x, y);
        for (int i = 1; i <= kDragSteps; ++i) {
            host.advance(kDragStepMs);
            d.touch(TouchPhase::Moved, x + dx * static_cast<float>(i) / kDragSteps,
                    y + dy * static_cast<float>(i) / kDragSteps);
        }
        // The finger rests before it lifts, so the content stays where it was dragged.
        host.advance(kDragRestMs);
        d.touch(TouchPhase::Ended, x + dx, y + dy);
        return {};
    });
}

}  // namespace platform
