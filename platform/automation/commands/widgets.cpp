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
// At most this many values a stroke, so the finger stays on the wheel.
constexpr int kValuesPerStroke = 2;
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

void add_widget_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("pick", 2, [&d, &host](const ScriptLine& l) -> Result {
        auto picker = visible_picker(host);
        if (!picker) return std::string("a visible picker wheel, found none");
        Args a(l);
        const auto column = a.integer(0, 1, 64, "a column from 1");
        if (a.fault()) return a.fault();
        if (static_cast<size_t>(column) > picker->column_count())
            return "a column from 1 to " + std::to_string(picker->column_count()) + ", found " +
                   std::to_string(column);
        const size_t c = static_cast<size_t>(column) - 1;
        const auto& values = picker->values(c);
        auto it = std::find(values.begin(), values.end(), l.args[1]);
        if (it == values.end())
            return "a value of column " + std::to_string(column) + ", found " + quote(l.args[1]);
        if (d.input_blocked())
            return std::string(
                "pick taken, found input ignored: a transition is running (wait-idle waits for "
                "its end)");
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
        // Strokes of a few values each, the finger turning the column as a person does: up for
        // later values, down for earlier ones; each rests before it lifts, so the column glides
        // to the value under the centre line without a flick.
        for (int guard = 0; guard < 64; ++guard) {
            const long now = static_cast<long>(picker->selected_index(c));
            if (now == target) break;
            const long step = std::clamp(target - now, -static_cast<long>(kValuesPerStroke),
                                         static_cast<long>(kValuesPerStroke));
            const float dy = -static_cast<float>(step) * band;
            const float y0 = frame.cy() - dy / 2;
            d.touch(TouchPhase::Began, x, y0);
            for (int i = 1; i <= kStrokeSteps; ++i) {
                host.advance(kStrokeStepMs);
                d.touch(TouchPhase::Moved, x, y0 + dy * static_cast<float>(i) / kStrokeSteps);
            }
            host.advance(kStrokeRestMs);
            d.touch(TouchPhase::Ended, x, y0 + dy);
            for (int64_t t = 0; picker->moving() && t < kLongestRestMs; t += kStrokeStepMs)
                host.advance(kStrokeStepMs);
            if (!picker->shown()) return std::string("the picker wheel shown, found it gone");
        }
        if (picker->selected_value(c) != l.args[1])
            return "column " + std::to_string(column) + " at rest on " + quote(l.args[1]) +
                   ", found " + quote(picker->selected_value(c));
        return std::nullopt;
    });
    d.add_command("expect-picker", 1, 64, [&host](const ScriptLine& l) -> Result {
        auto picker = visible_picker(host);
        if (!picker) return std::string("a visible picker wheel, found none");
        std::string want;
        for (size_t i = 0; i < l.args.size(); ++i) {
            if (i) want += ' ';
            want += quote(l.args[i]);
        }
        bool same = l.args.size() == picker->column_count();
        for (size_t i = 0; same && i < l.args.size(); ++i)
            same = picker->selected_value(i) == l.args[i];
        if (!same) return "the picker at " + want + ", found " + selection(*picker);
        return std::nullopt;
    });
}

}  // namespace platform
