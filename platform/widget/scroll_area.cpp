#include "platform/widget/scroll_area.h"

#include <cmath>

namespace platform {

namespace {
constexpr float kDragStart = 5;     // finger travel that turns a press into a scroll
constexpr float kFlingMin = 0.05f;  // units/ms below which a release does not fling
constexpr float kFrictionPerFrame = 0.95f;
}  // namespace

ScrollArea::ScrollArea(EventLoop& loop, const Clock& clock, float w, float h)
    : loop_(loop),
      clock_(clock),
      content_(std::make_shared<Group>()),
      alive_(std::make_shared<bool>(true)) {
    width = w;
    height = h;
    clip = Rect{0, 0, w, h};
    content_->id = "scroll-content";
    insert(content_);
    on_touch = [this](const TouchEvent& ev) { return handle(ev); };
    on_intercept = [this](const TouchEvent& ev) {
        if (std::abs(ev.y - ev.start_y) <= kDragStart) return false;
        // Take over from the control under the finger as if the scroll had begun there.
        TouchEvent began = ev;
        began.phase = TouchPhase::Began;
        handle(began);
        return true;
    };
}

ScrollArea::~ScrollArea() {
    *alive_ = false;
}

float ScrollArea::max_scroll() const {
    Rect b = content_->local_bounds();
    return std::max(0.f, b.bottom() - height);
}

bool ScrollArea::place(float offset, bool report_limit) {
    float lowest = -max_scroll();
    bool limited = false;
    std::string direction;
    if (offset > 0) {
        offset = 0;
        limited = true;
        direction = "up";
    } else if (offset < lowest) {
        offset = lowest;
        limited = true;
        direction = "down";
    }
    content_->y = offset;
    if (limited && report_limit && !limit_reported_) {
        limit_reported_ = true;
        if (listener) listener({ScrollEvent::Kind::LimitReached, direction});
    }
    if (!limited) limit_reported_ = false;
    return limited;
}

void ScrollArea::scroll_to(float top) {
    ++fling_generation_;
    place(-top, false);
}

bool ScrollArea::handle(const TouchEvent& ev) {
    auto keep = shared_from_this();
    switch (ev.phase) {
        case TouchPhase::Began:
            ++fling_generation_;  // a finger stops a flick
            start_offset_ = content_->y;
            last_y_ = ev.y;
            last_t_ = ev.time_ms;
            velocity_ = 0;
            limit_reported_ = false;
            if (listener) listener({ScrollEvent::Kind::Began, ""});
            return true;
        case TouchPhase::Moved: {
            if (ev.time_ms > last_t_)
                velocity_ = (ev.y - last_y_) / static_cast<float>(ev.time_ms - last_t_);
            else if (ev.y != last_y_)
                velocity_ = 0;
            last_y_ = ev.y;
            last_t_ = ev.time_ms;
            if (listener) listener({ScrollEvent::Kind::Moved, ""});
            place(start_offset_ + (ev.y - ev.start_y), true);
            return true;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (listener) listener({ScrollEvent::Kind::Ended, ""});
            // A finger that rested before lifting does not fling.
            if (ev.time_ms - last_t_ > 60) velocity_ = 0;
            if (std::abs(velocity_) >= kFlingMin) fling(velocity_);
            return true;
    }
    return true;
}

void ScrollArea::fling(float velocity) {
    uint64_t gen = ++fling_generation_;
    std::weak_ptr<bool> alive = alive_;
    int64_t last = clock_.now_ms();
    loop_.animate([this, gen, alive, last, velocity](int64_t now) mutable {
        if (alive.expired() || gen != fling_generation_) return false;
        float dt = static_cast<float>(now - last);
        last = now;
        if (place(content_->y + velocity * dt, true)) return false;
        velocity *= std::pow(kFrictionPerFrame, dt / 16.f);
        return std::abs(velocity) >= 0.02f;
    });
}

}  // namespace platform
