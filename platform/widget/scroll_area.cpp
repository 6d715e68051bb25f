/*
 * Turns touches into vertical movement of a content group inside a fixed clip. Touches reach the
 * scroller as press, drag, release or cancel, and the scroller answers through on_move, which sets
 * the content's y. The listener hears the phases from here and the limits from the scroller, so a
 * fling can report a limit after Ended.
 */
#include "platform/widget/scroll_area.h"

#include <cmath>

namespace platform {

namespace {
constexpr float kDragStart = 5;  // finger travel that turns a press into a scroll
}  // namespace

ScrollArea::ScrollArea(EventLoop& loop, const Clock& clock, float w, float h)
    : content_(std::make_shared<Group>()), scroller_(loop, clock) {
    width = w;
    height = h;
    clip = Rect{0, 0, w, h};
    content_->id = "scroll-content";
    insert(content_);
    scroller_.range = [this] { return ScrollRange{-max_scroll(), 0}; };
    scroller_.on_move = [this](float offset) { content_->y = offset; };
    scroller_.on_limit = [this](ScrollLimit limit) {
        if (listener)
            listener(
                {ScrollEvent::Kind::LimitReached, limit == ScrollLimit::Highest ? "up" : "down"});
    };
    on_touch = [this](const TouchEvent& ev) { return handle(ev); };
    // Travel of exactly 5 units is still a press.
    on_intercept = [this](const TouchEvent& ev) {
        if (std::abs(ev.y - ev.start_y) <= kDragStart) return false;
        // Take over from the control under the finger as if the scroll had begun there.
        begin(ev);
        return true;
    };
}

// Content ending at 500 in a window 200 high gives 300, so offsets run from -300 to 0; shorter
// content gives 0 and cannot move.
float ScrollArea::max_scroll() const {
    Rect b = content_->local_bounds();
    return std::max(0.f, b.bottom() - height);
}

void ScrollArea::scroll_to(float to) {
    scroller_.move_to(-to);
}

void ScrollArea::begin(const TouchEvent& ev) {
    scroller_.press(ev.start_y, ev.time_ms);
    if (listener) listener({ScrollEvent::Kind::Began, ""});
}

bool ScrollArea::handle(const TouchEvent& ev) {
    // Held until return, so scroller_ still exists for the call after the listener.
    auto keep = weak_from_this().lock();  // a listener may take the area off the stage
    switch (ev.phase) {
        case TouchPhase::Began:
            begin(ev);
            return true;
        case TouchPhase::Moved:
            // Told before the drag, so scroll_y() still gives the previous position.
            if (listener) listener({ScrollEvent::Kind::Moved, ""});
            scroller_.drag(ev.y, ev.time_ms);
            return true;
        case TouchPhase::Ended:
            if (listener) listener({ScrollEvent::Kind::Ended, ""});
            scroller_.release(ev.time_ms);
            return true;
        case TouchPhase::Cancelled:
            if (listener) listener({ScrollEvent::Kind::Ended, ""});
            scroller_.cancel();
            return true;
    }
    return true;
}

}  // namespace platform
