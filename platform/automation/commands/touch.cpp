// Touch commands: a finger on the frontmost visible match of a selector.
#include <cstdlib>

#include "platform/automation/commands/families.h"

namespace platform {

namespace {

// A tap holds the finger down this long; the taps of a double tap are this far apart.
constexpr int64_t kTapHoldMs = 50;
constexpr int64_t kDoubleTapGapMs = 100;
constexpr int kDragSteps = 10;
constexpr int64_t kDragStepMs = 16;
constexpr int64_t kDragRestMs = 100;

}  // namespace

void add_touch_commands(Driver& d) {
    using Result = Driver::Result;
    using Match = Driver::Match;
    Host& host = d.host();

    auto tap = [&d, &host](float x, float y) {
        d.touch(TouchPhase::Began, x, y);
        host.advance(kTapHoldMs);
        d.touch(TouchPhase::Ended, x, y);
    };
    d.add_match_command("tap", 1, [tap](const ScriptLine&, const Match& m) -> Result {
        tap(m.visible.cx(), m.visible.cy());
        return std::nullopt;
    });
    d.add_match_command("double-tap", 1, [tap, &host](const ScriptLine&, const Match& m) -> Result {
        tap(m.visible.cx(), m.visible.cy());
        host.advance(kDoubleTapGapMs);
        tap(m.visible.cx(), m.visible.cy());
        return std::nullopt;
    });
    d.add_match_command("press", 1, [&d](const ScriptLine&, const Match& m) -> Result {
        d.touch(TouchPhase::Began, m.visible.cx(), m.visible.cy());
        return std::nullopt;
    });
    d.add_command("release", [&d](const ScriptLine&) -> Result {
        d.touch(TouchPhase::Ended, d.last_x(), d.last_y());
        return std::nullopt;
    });
    d.add_match_command("drag", 3, [&d, &host](const ScriptLine& l, const Match& m) -> Result {
        float dx = std::strtof(l.args[1].c_str(), nullptr);
        float dy = std::strtof(l.args[2].c_str(), nullptr);
        float x = m.visible.cx(), y = m.visible.cy();
        d.touch(TouchPhase::Began, x, y);
        for (int i = 1; i <= kDragSteps; ++i) {
            host.advance(kDragStepMs);
            d.touch(TouchPhase::Moved, x + dx * static_cast<float>(i) / kDragSteps,
                    y + dy * static_cast<float>(i) / kDragSteps);
        }
        // The finger rests before it lifts, so the content stays where it was dragged.
        host.advance(kDragRestMs);
        d.touch(TouchPhase::Ended, x + dx, y + dy);
        return std::nullopt;
    });
}

}  // namespace platform
