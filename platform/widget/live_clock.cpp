/*
 * Shows the local time by chaining single timers: arm() sets one for the next whole second, and
 * its tick() renews the text and arms again. A tick that finds the clock hidden or off the stage
 * breaks the chain, which only start() resumes.
 */
#include "platform/widget/live_clock.h"

#include <cstdio>

namespace platform {

LiveClock::LiveClock(EventLoop& loop, const Clock& clock, const Display& display, Stage& stage,
                     const TextStyle& style)
    : loop_(loop), clock_(clock), stage_(stage), alive_(std::make_shared<bool>(true)) {
    text_ = add(display.new_text(format(to_local(clock.now_seconds())), style));
    text_->id = "clock-text";
    text_->x = 0;
    text_->y = 0;
}

LiveClock::~LiveClock() {
    stop();
}

std::string LiveClock::format(const LocalTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

void LiveClock::start() {
    stop();
    text_->set_text(format(to_local(clock_.now_seconds())));
    arm();
}

void LiveClock::stop() {
    if (timer_) loop_.cancel(*timer_);
    timer_.reset();
}

bool LiveClock::on_stage() const {
    const Node* n = this;
    while (n->parent()) n = n->parent();
    return n == &stage_.root() && shown();
}

void LiveClock::arm() {
    // The next change is at the next whole second of the clock.
    const int64_t now = clock_.now_ms();
    // At 250 ms past the second the wait is 750; exactly on it, 1000. Adding 1000 before the
    // second remainder keeps times below zero in range.
    const int64_t wait = 1000 - ((now % 1000) + 1000) % 1000;
    std::weak_ptr<bool> alive = alive_;
    timer_ = loop_.after(wait, [this, alive] {
        // alive_ goes with the clock, so this must be checked before any member is touched.
        if (alive.expired()) return;
        timer_.reset();
        tick();
    });
}

void LiveClock::tick() {
    if (!on_stage()) return;  // taken away: no more wake-ups
    if (text_->set_text(format(to_local(clock_.now_seconds())))) stage_.mark_dirty();
    arm();
}

}  // namespace platform
