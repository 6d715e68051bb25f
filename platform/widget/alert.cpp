/*
 * Shows alerts one at a time from a queue whose front is the alert on screen. show appends, and
 * draws only when nothing else was queued; a button's click goes to press, which drops the front,
 * takes its view away, draws the next alert and then runs the chosen action. present builds the
 * view from the front entry, so code that changes the queue must keep front and view in step.
 */
#include "platform/widget/alert.h"

#include <algorithm>

#include "platform/widget/button_behavior.h"

namespace platform {

namespace {
constexpr float kPanelWidth = 270;
constexpr float kPadding = 16;
constexpr float kButtonHeight = 44;
}  // namespace

void Alerts::show(const std::string& title, const std::string& message,
                  std::vector<AlertButton> buttons) {
    // Guarantees at least one button, which the width division in present relies on; the null
    // action just closes the alert.
    if (buttons.empty()) buttons.push_back({"OK", nullptr});
    queue_.push_back({title, message, std::move(buttons)});
    if (queue_.size() == 1) present();
}

void Alerts::dismiss() {
    // Counts as a click on the first button, so that button's action runs too.
    press(0);
}

void Alerts::press(size_t index) {
    if (queue_.empty()) return;
    std::function<void()> action;
    // Copied out before pop_front destroys the button holding it. An index past the last button
    // still closes the alert, with no action.
    if (index < queue_.front().buttons.size()) action = queue_.front().buttons[index].action;
    queue_.pop_front();
    if (shown_) {
        shown_->remove_from_parent();
        shown_.reset();
    }
    if (!queue_.empty()) present();
    // Runs last, with queue and view settled, so an action may itself call show: if nothing is
    // waiting, its alert appears at once.
    if (action) action();
}

void Alerts::present() {
    const AlertText& text = queue_.front();
    const auto& m = display_.metrics();
    auto root = display_.new_group();
    root->id = "alert";

    // The dimmed backdrop covers the whole screen, bars included, and swallows every touch.
    float sw = m.content_width - 2 * m.screen_origin_x;
    // The origin counts on both sides: a content height of 480 with an origin of -20 gives 520,
    // from -20 to 500.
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
    // Centred, but at least 10 from the top: in a height of 480 a panel of 134 starts at 173, one
    // of 470 at 10.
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

    // One button fills the foot; several share it, side by side, the last one bold.
    const size_t count = text.buttons.size();
    const float button_w = kPanelWidth / static_cast<float>(count);
    for (size_t i = 0; i < count; ++i) {
        auto button = root->add(display_.new_group());
        button->id = count == 1 ? "alert-ok" : "alert-button-" + std::to_string(i + 1);
        button->width = button_w;
        button->height = kButtonHeight;
        button->set_top_left(left + button_w * static_cast<float>(i),
                             top + panel_h - kButtonHeight);
        const bool bold = i + 1 == count;
        auto label = button->add(display_.new_text(
            text.buttons[i].label, TextStyle{bold ? FontStyle::Bold : FontStyle::Regular, 17,
                                             Color{0, 102, 204, 255}, TextAlign::Center}));
        label->x = button_w / 2;
        label->y = kButtonHeight / 2;
        if (i > 0) {
            auto divider =
                root->add(display_.new_rect(1, kButtonHeight, Color{190, 195, 205, 255}));
            divider->set_top_left(left + button_w * static_cast<float>(i),
                                  top + panel_h - kButtonHeight);
        }
        // The index is enough, since the alert on screen is the queue's front. It counts from 0,
        // the ids from 1: alert-button-2 calls press(1).
        ButtonBehavior::attach(*button)->on_click = [this, i] { press(i); };
    }

    shown_ = root;
    layer_.insert(root);
}

}  // namespace platform
