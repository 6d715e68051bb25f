/*
 * Builds a panel with two texts, puts it into the layer it was given and takes it out again after
 * kShownMs. One group and one timer are held at a time: showing starts by hiding, which ends both.
 */
#include "platform/notify/notification_banner.h"

namespace platform {

namespace {
constexpr float kMargin = 8;
constexpr float kPadding = 10;
}  // namespace

NotificationBanner::~NotificationBanner() {
    // The timer's callback holds this object, so it must not outlive it.
    if (timer_) loop_.cancel(*timer_);
}

void NotificationBanner::show(const std::string& text) {
    // Also stops the previous banner's timer, which would otherwise take the new banner down
    // early.
    hide();
    const auto& m = display_.metrics();
    const float left = m.screen_origin_x + kMargin;
    const float top = m.screen_origin_y + kMargin;
    // The origin counts twice, once for each side: content 320 wide with an origin of -20 gives
    // 320 + 40 - 16 = 344, and 324 inside the padding.
    const float width = m.content_width - 2 * m.screen_origin_x - 2 * kMargin;
    const float inner = width - 2 * kPadding;

    auto banner = display_.new_group();
    banner->id = "notification-banner";
    auto name = display_.new_text(
        app_name, TextStyle{FontStyle::Bold, 11, Color{200, 206, 220, 255}, TextAlign::Left},
        inner);
    auto message = display_.new_text(
        text, TextStyle{FontStyle::Regular, 14, Color{255, 255, 255, 255}, TextAlign::Left}, inner);
    message->id = "notification-banner-text";
    // The texts are made before the panel because their laid-out heights decide its height.
    const float height = kPadding + name->height + 3 + message->height + kPadding;
    auto panel = banner->add(
        display_.new_rect(width, height, Color{38, 42, 54, 235}, Color{24, 27, 36, 235}));
    panel->set_top_left(left, top);
    panel->id = "notification-banner-panel";
    // The banner is the device's: a finger on it never reaches the app, and a finger already
    // holding something of the app where the banner now lies lets go of it.
    panel->on_touch = [](const TouchEvent&) { return true; };
    panel->on_tap = [](const TapEvent&) { return true; };
    name->set_top_left(left + kPadding, top + kPadding);
    banner->insert(name);
    message->set_top_left(left + kPadding, name->y + name->height + 3);
    banner->insert(message);
    layer_.insert(banner);
    shown_ = banner;
    timer_ = loop_.after(kShownMs, [this] {
        // This timer has already fired, so it is forgotten before hide() would cancel it.
        timer_.reset();
        hide();
    });
}

void NotificationBanner::hide() {
    if (timer_) loop_.cancel(*timer_);
    timer_.reset();
    if (shown_) shown_->remove_from_parent();
    shown_.reset();
}

}  // namespace platform
