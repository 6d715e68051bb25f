/*
 * Wires a centred label to a ButtonBehavior, which drives both the dimming and the click.
 */
#include "platform/widget/text_button.h"

namespace platform {

namespace {
constexpr float kPressedAlpha = 0.45f;
}

TextButton::TextButton(std::shared_ptr<Text> label, float w, float h) : label_(std::move(label)) {
    width = w;
    height = h;
    anchor_x = 0.5f;
    anchor_y = 0.5f;
    label_->x = 0;
    label_->y = 0;
    label_->anchor_x = 0.5f;
    label_->anchor_y = 0.5f;
    insert(label_);
    behavior_ = ButtonBehavior::attach(*this);
    behavior_->on_pressed = [this](bool down) { label_->alpha = down ? kPressedAlpha : 1.f; };
    // on_click is looked up at each click, so it can be set or replaced after construction.
    behavior_->on_click = [this] {
        if (on_click) on_click();
    };
}

}  // namespace platform
