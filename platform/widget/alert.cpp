#include "platform/widget/alert.h"

#include <algorithm>

#include "platform/widget/button_behavior.h"

namespace platform {

namespace {
constexpr float kPanelWidth = 270;
constexpr float kPadding = 16;
constexpr float kButtonHeight = 44;
}  // namespace

void Alerts::show(const std::string& title, const std::string& message) {
    queue_.push_back({title, message});
    if (queue_.size() == 1) present();
}

void Alerts::dismiss() {
    if (queue_.empty()) return;
    queue_.pop_front();
    if (shown_) {
        shown_->remove_from_parent();
        shown_.reset();
    }
    if (!queue_.empty()) present();
}

void Alerts::present() {
    const AlertText& text = queue_.front();
    const auto& m = display_.metrics();
    auto root = display_.new_group();
    root->id = "alert";

    // The dimmed backdrop covers the whole screen, bars included, and swallows every touch.
    float sw = m.content_width - 2 * m.screen_origin_x;
    float sh = m.content_height - 2 * m.screen_origin_y;
    auto shade = root->add(display_.new_rect(sw, sh, Color{0, 0, 0, 110}));
    shade->set_top_left(m.screen_origin_x, m.screen_origin_y);
    shade->id = "alert-backdrop";
    shade->on_touch = [](const TouchEvent&) { return true; };
    shade->on_tap = [](const TapEvent&) { return true; };

    TextStyle title_style{FontStyle::Bold, 17, Color{20, 20, 30, 255}, TextAlign::Center};
    TextStyle message_style{FontStyle::Regular, 13, Color{30, 30, 40, 255}, TextAlign::Center};
    const float inner = kPanelWidth - 2 * kPadding;
    auto title = display_.new_text(text.title, title_style, inner);
    auto message = display_.new_text(text.message, message_style, inner);
    const float panel_h = kPadding + title->height + 6 + message->height + kPadding + kButtonHeight;
    const float left = (m.content_width - kPanelWidth) / 2;
    const float top = std::max(10.f, (m.content_height - panel_h) / 2);

    auto panel = root->add(display_.new_rect(kPanelWidth, panel_h, Color{246, 247, 250, 250},
                                             Color{232, 235, 242, 250}));
    panel->set_top_left(left, top);
    panel->id = "alert-panel";
    title->id = "alert-title";
    title->set_top_left(left + kPadding, top + kPadding);
    root->insert(title);
    message->id = "alert-message";
    message->set_top_left(left + kPadding, title->y + title->height + 6);
    root->insert(message);

    auto rule = root->add(display_.new_rect(kPanelWidth, 1, Color{190, 195, 205, 255}));
    rule->set_top_left(left, top + panel_h - kButtonHeight);

    auto button = root->add(display_.new_group());
    button->id = "alert-ok";
    button->width = kPanelWidth;
    button->height = kButtonHeight;
    button->set_top_left(left, top + panel_h - kButtonHeight);
    auto label = button->add(display_.new_text(
        "OK", TextStyle{FontStyle::Bold, 17, Color{0, 102, 204, 255}, TextAlign::Center}));
    label->x = kPanelWidth / 2;
    label->y = kButtonHeight / 2;
    ButtonBehavior::attach(*button)->on_click = [this] { dismiss(); };

    shown_ = root;
    layer_.insert(root);
}

}  // namespace platform
