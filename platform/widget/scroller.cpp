#include "platform/widget/scroller.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {
constexpr float kFrictionPerFrame = 0.95f;  // a fling keeps this much of its speed each 16 ms
constexpr float kFlingStop = 0.02f;         // units/ms at which a fling has come to rest
constexpr float kGlideMs = 200;             // a snap's glide to its resting place
}  // namespace

Scroller::Scroller(EventLoop& loop, const Clock& clock)
    : loop_(loop), clock_(clock), alive_(std::make_shared<bool>(true)) {}

Scroller::~Scroller() {
    *alive_ = false;
}

ScrollRange Scroller::limits() const {
    ScrollRange r = range ? range() : ScrollRange{};
    if (r.max < r.min) r.max = r.min;
    return r;
}

bool Scroller::place(float offset, bool report_limit) {
    const ScrollRange r = limits();
    std::optional<ScrollLimit> limit;
    if (offset > r.max) {
        offset = r.max;
        limit = ScrollLimit::Highest;
    } else if (offset < r.min) {
        offset = r.min;
        limit = ScrollLimit::Lowest;
    }
    offset_ = offset;
    if (on_move) on_move(offset_);
    if (limit && report_limit && !limit_reported_) {
        limit_reported_ = true;
        if (on_limit) on_limit(*limit);
    }
    if (!limit) limit_reported_ = false;
    return limit.has_value();
}

void Scroller::move_to(float offset) {
    stop();
    place(offset, false);
}

void Scroller::press(float press_at, int64_t time_ms) {
    stop();  // a finger stops a flick
    dragging_ = true;
    press_offset_ = offset_;
    press_at_ = press_at;
    last_position_ = press_at;
    last_time_ = time_ms;
    velocity_ = 0;
    limit_reported_ = false;
}

void Scroller::drag(float position, int64_t time_ms) {
    if (!dragging_) return;
    if (time_ms > last_time_)
        velocity_ = (position - last_position_) / static_cast<float>(time_ms - last_time_);
    else if (position != last_position_)
        velocity_ = 0;
    last_position_ = position;
    last_time_ = time_ms;
    place(press_offset_ + (position - press_at_), true);
}

void Scroller::release(int64_t time_ms) {
    if (!dragging_) return;
    dragging_ = false;
    // A finger that rested before lifting does not fling.
    if (time_ms - last_time_ > kRestMs) velocity_ = 0;
    if (std::abs(velocity_) >= kFlingMin)
        fling(velocity_);
    else
        settle();
}

void Scroller::cancel() {
    dragging_ = false;
    velocity_ = 0;
    stop();
}

void Scroller::fling(float velocity) {
    const uint64_t gen = ++motion_;
    running_ = gen;
    std::weak_ptr<bool> alive = alive_;
    int64_t last = clock_.now_ms();
    loop_.animate([this, gen, alive, last, velocity](int64_t now) mutable {
        if (alive.expired() || gen != motion_) return false;
        const float dt = static_cast<float>(now - last);
        last = now;
        bool rest = place(offset_ + velocity * dt, true);
        velocity *= std::pow(kFrictionPerFrame, dt / 16.f);
        rest = rest || std::abs(velocity) < kFlingStop;
        if (!rest) return true;
        running_ = 0;
        settle();
        return false;
    });
}

void Scroller::settle() {
    if (!snap) return;
    const ScrollRange r = limits();
    const float target = std::clamp(snap(offset_), r.min, r.max);
    if (target != offset_) glide_to(target);
}

void Scroller::glide_to(float target) {
    const uint64_t gen = ++motion_;
    running_ = gen;
    std::weak_ptr<bool> alive = alive_;
    const float from = offset_;
    const int64_t start = clock_.now_ms();
    loop_.animate([this, gen, alive, from, target, start](int64_t now) {
        if (alive.expired() || gen != motion_) return false;
        const float t = std::min(1.f, static_cast<float>(now - start) / kGlideMs);
        const float eased = 1 - (1 - t) * (1 - t);
        place(from + (target - from) * eased, false);
        if (t < 1) return true;
        running_ = 0;
        return false;
    });
}

}  // namespace platform
