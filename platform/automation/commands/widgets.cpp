// Commands for the widgets that hold a choice: the picker wheel, turned by a finger's drags as a
// person turns it, and its selection checked.
#include <algorithm>
#include <cmath>

#include "platform/automation/arguments.h"
#include "platform/automation/commands/families.h"
#include "platform/widget/picker_wheel.h"

namespace platform {

namespace {

constexpr int kStrokeSteps = 10;
constexpr int64_t kStrokeStepMs = 16;
constexpr int64_t kStrokeRestMs = 100;
// At most this many values a resting stroke, so the finger stays on the wheel (five rows high).
constexpr int kValuesPerStroke = 4;
// A flick: five steps of 16 ms lifted at once, at most four rows long (on the wheel as above).
constexpr int kFlickSteps = 5;
constexpr float kFlickRows = 4;
constexpr int kMostStrokes = 64;
constexpr int64_t kLongestRestMs = 5000;

// The frontmost shown picker wheel inside the content area.
std::shared_ptr<PickerWheel> visible_picker(Host& host) {
    auto& rt = host.runtime();
    const auto& m = rt.display.metrics();
    const Rect content{0, 0, m.content_width, m.content_height};
    std::shared_ptr<PickerWheel> found;
    std::function<void(const NodePtr&)> walk = [&](const NodePtr& n) {
        if (!n->visible || n->alpha <= 0) return;
        if (auto p = std::dynamic_pointer_cast<PickerWheel>(n)) {
            if (!p->world_bounds().intersect(content).empty()) found = p;
        }
        if (Group* g = n->as_group())
            for (const auto& k : g->children()) walk(k);
    };
    walk(rt.stage.root().shared_from_this());
    return found;
}

std::string selection(const PickerWheel& p) {
    std::string out;
    for (size_t c = 0; c < p.column_count(); ++c) {
        if (c) out += ' ';
        out += quote(p.selected_value(c));
    }
    return out;
}

}  // namespace

// A table of the family's commands, each a short handler of its own: read as one list, it is
// longer than a function should be.
void add_widget_commands(Driver& d) {  // NOLINT(readability-function-size)
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("pick", 2, 3, [&d, &host](const ScriptLine& l) -> Result {
        auto picker = visible_picker(host);
        if (!picker) return Error("a visible picker wheel, found none");
        Args a(l);
        const auto column = a.integer(0, 1, 64, "a column from 1");
        // The most strokes the value may take, when given.
        const auto most = l.args.size() > 2
                              ? a.integer(2, 1, kMostStrokes, "a number of strokes from 1")
                              : kMostStrokes;
        if (!a.ok()) return a.status();
        if (static_cast<size_t>(column) > picker->column_count())
            return Error("a column from 1 to " + std::to_string(picker->column_count()) +
                         ", found " + std::to_string(column));
        const size_t c = static_cast<size_t>(column) - 1;
        const auto& values = picker->values(c);
        auto it = std::find(values.begin(), values.end(), l.args[1]);
        if (it == values.end())
            return Error("a value of column " + std::to_string(column) + ", found " +
                         quote(l.args[1]));
        if (d.input_blocked())
            return Error(std::string(
                "pick taken, found input ignored: a transition is running (wait-idle waits for "
                "its end)"));
        const auto target = static_cast<long>(it - values.begin());
        const Rect frame = picker->world_bounds();
        const float band = picker->row_height() * picker->world_transform().sy;
        const float x = [&] {
            // The middle of the column's band on screen.
            float left = frame.x;
            while (left < frame.right() && picker->column_at(left) != c) left += 1;
            float right = left;
            while (right < frame.right() && picker->column_at(right) == c) right += 1;
            return (left + right) / 2;
        }();
        // A finger turns the column as a person does: up for later values, down for earlier ones.
        // Far from the value it flicks, as fast as lands the column on the value or short of it
        // (never past it); near it, it drags a few values and rests before lifting, so the column
        // glides to the value under the centre line.
        const float scale = picker->world_transform().sy;
        auto stroke = [&](float dy, int steps, int64_t rest_ms) {
            const float y0 = frame.cy() - dy / 2;
            d.touch(TouchPhase::Began, x, y0);
            for (int i = 1; i <= steps; ++i) {
                host.advance(kStrokeStepMs);
                d.touch(TouchPhase::Moved, x,
                        y0 + dy * static_cast<float>(i) / static_cast<float>(steps));
            }
            if (rest_ms > 0) host.advance(rest_ms);
            d.touch(TouchPhase::Ended, x, y0 + dy);
        };
        int strokes = 0;
        for (; strokes < kMostStrokes; ++strokes) {
            const long now = static_cast<long>(picker->selected_index(c));
            if (now == target) break;
            const long ahead = target - now;
            const long sign = ahead > 0 ? 1 : -1;
            const float later = static_cast<float>(sign);  // the finger goes up for later values
            if (std::abs(ahead) <= kValuesPerStroke) {
                stroke(-static_cast<float>(ahead) * band, kStrokeSteps, kStrokeRestMs);
            } else {
                // The speed (wheel units per ms) of a flick kFlickSteps long, and where it lands.
                const float flick_ms = static_cast<float>(kFlickSteps * kStrokeStepMs);
                auto lands = [&](float speed) {
                    return static_cast<long>(
                        picker->landing_index(c, -later * speed * flick_ms, -later * speed));
                };
                auto past = [&](float speed) { return (lands(speed) - target) * sign > 0; };
                auto short_of = [&](float speed) { return (lands(speed) - target) * sign < 0; };
                const float fastest = kFlickRows * picker->row_height() / flick_ms;
                float speed = fastest;
                if (!short_of(fastest)) {
                    // The speeds that land on the value lie between the fastest short of it and
                    // the slowest past it: the middle of them, away from both edges.
                    float lo = 0, hi = fastest;  // lands short at lo, not short at hi
                    for (int i = 0; i < 40; ++i) {
                        const float mid = (lo + hi) / 2;
                        (short_of(mid) ? lo : hi) = mid;
                    }
                    float top = hi, over = fastest;  // not past at top, past at over (if any)
                    if (past(fastest)) {
                        for (int i = 0; i < 40; ++i) {
                            const float mid = (top + over) / 2;
                            (past(mid) ? over : top) = mid;
                        }
                    } else {
                        top = fastest;
                    }
                    speed = (hi + top) / 2;
                }
                stroke(-later * speed * flick_ms * scale, kFlickSteps, 0);
            }
            for (int64_t t = 0; picker->moving() && t < kLongestRestMs; t += kStrokeStepMs)
                host.advance(kStrokeStepMs);
            if (!picker->shown()) return Error("the picker wheel shown, found it gone");
        }
        if (picker->selected_value(c) != l.args[1])
            return Error("column " + std::to_string(column) + " at rest on " + quote(l.args[1]) +
                         ", found " + quote(picker->selected_value(c)));
        if (strokes > most)
            return Error("column " + std::to_string(column) + " at " + quote(l.args[1]) +
                         " within " + std::to_string(most) + " stroke(s), found " +
                         std::to_string(strokes));
        return {};
    });
    d.add_command("expect-picker", 1, 64, [&host](const ScriptLine& l) -> Result {
        auto picker = visible_picker(host);
        if (!picker) return Error("a visible picker wheel, found none");
        std::string want;
        for (size_t i = 0; i < l.args.size(); ++i) {
            if (i) want += ' ';
            want += quote(l.args[i]);
        }
        bool same = l.args.size() == picker->column_count();
        for (size_t i = 0; same && i < l.args.size(); ++i)
            same = picker->selected_value(i) == l.args[i];
        if (!same) return Error("the picker at " + want + ", found " + selection(*picker));
        return {};
    });
}

}  // namespace platform
