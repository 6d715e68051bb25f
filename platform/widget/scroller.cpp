#include "platform/widget/scroller.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {
constexpr float kGlideMs = 200;  // a snap's glide to its resting place

// A fling's speed decays as exp(-t / tau): tau is the time constant of kFrictionPerFrame per 16 ms.
float time_constant_ms() {
    static const float tau = -16.f / std::log(Scroller::kFrictionPerFrame);
    return tau;
}

// How far a fling released at velocity goes before it slows to kFlingStop: the integral of its
// speed, tau * (v0 - kFlingStop) in the direction of v0.
float fling_reach(float velocity) {
    const float slack = std::copysign(Scroller::kFlingStop, velocity);
    return time_constant_ms() * (velocity - slack);
}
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
    sample_count_ = next_sample_ = 0;
    record(press_at, time_ms);
    last_time_ = last_motion_ = time_ms;
    velocity_ = 0;
    limit_reported_ = false;
}

void Scroller::record(float position, int64_t time_ms) {
    samples_[next_sample_] = Sample{time_ms, position};
    next_sample_ = (next_sample_ + 1) % samples_.size();
    sample_count_ = std::min(sample_count_ + 1, samples_.size());
}

float Scroller::estimate_velocity() const {
    if (sample_count_ < 2) return 0;
    auto at = [this](size_t back) {  // back 0: the newest sample
        return samples_[(next_sample_ + samples_.size() - 1 - back) % samples_.size()];
    };
    const Sample newest = at(0);
    // From the oldest moment within the window, its latest sample (moves read together share a
    // time, and the last of them is where the finger was then); when every sample in the window
    // came at the newest's time, from the latest before them, however old.
    size_t base = 0;
    while (base + 1 < sample_count_ && newest.time_ms - at(base + 1).time_ms <= kVelocityWindowMs)
        ++base;
    while (base > 0 && at(base - 1).time_ms == at(base).time_ms) --base;
    while (base + 1 < sample_count_ && at(base).time_ms >= newest.time_ms) ++base;
    const Sample from = at(base);
    if (from.time_ms >= newest.time_ms) return 0;
    return (newest.position - from.position) / static_cast<float>(newest.time_ms - from.time_ms);
}

void Scroller::drag(float position, int64_t time_ms) {
    if (!dragging_) return;
    if (position != samples_[(next_sample_ + samples_.size() - 1) % samples_.size()].position)
        last_motion_ = time_ms;
    record(position, time_ms);
    last_time_ = time_ms;
    velocity_ = estimate_velocity();
    place(press_offset_ + (position - press_at_), true);
}

void Scroller::release(int64_t time_ms) {
    if (!dragging_) return;
    dragging_ = false;
    // A finger that rested before lifting does not fling.
    if (time_ms - last_motion_ > kRestMs) velocity_ = 0;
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

float Scroller::rest_for(float offset, float velocity) const {
    const ScrollRange r = limits();
    float at = std::clamp(offset, r.min, r.max);
    if (std::abs(velocity) >= kFlingMin) at = std::clamp(at + fling_reach(velocity), r.min, r.max);
    return snap ? std::clamp(snap(at), r.min, r.max) : at;
}

void Scroller::fling(float velocity) {
    const ScrollRange r = limits();
    const float from = offset_;
    const float reach = fling_reach(velocity);
    float travel = reach;
    // A fling that ends within the limits is aimed at its snapped place: the same decay, scaled
    // to end there. One that would pass a limit runs its own course and stops at the limit.
    const bool free = from + reach >= r.min && from + reach <= r.max;
    if (free && snap) travel = std::clamp(snap(from + reach), r.min, r.max) - from;
    if (travel == 0 || (travel > 0) != (velocity > 0)) {
        // Snapped back behind where the finger lifted: a glide, not a fling.
        settle();
        return;
    }
    const float tau = time_constant_ms();
    const float duration = tau * std::log(std::abs(velocity) / kFlingStop);
    const float shape = reach / (velocity * tau);  // 1 - exp(-duration / tau)
    const uint64_t gen = ++motion_;
    running_ = gen;
    std::weak_ptr<bool> alive = alive_;
    const int64_t start = clock_.now_ms();
    loop_.animate([this, gen, alive, from, travel, tau, duration, shape, start](int64_t now) {
        if (alive.expired() || gen != motion_) return false;
        const float t = static_cast<float>(now - start);
        const bool done = t >= duration;
        const float part = done ? 1.f : (1.f - std::exp(-t / tau)) / shape;
        const bool limited = place(from + travel * part, true);
        if (!done && !limited) return true;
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
