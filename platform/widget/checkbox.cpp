/*
 * Stacks two images of equal size and shows one of them according to on_, which both a click and
 * set_on() change.
 */
#include "platform/widget/checkbox.h"

namespace platform {

CheckBox::CheckBox(const std::string& off_image, const std::string& on_image, float size, bool on)
    : on_(on) {
    width = height = size;
    off_ = std::make_shared<Image>(off_image, size, size);
    tick_ = std::make_shared<Image>(on_image, size, size);
    off_->set_top_left(0, 0);
    tick_->set_top_left(0, 0);
    insert(off_);
    insert(tick_);
    set_on(on);
    behavior_ = ButtonBehavior::attach(*this);
    behavior_->on_click = [this] {
        // The state changes first, so is_on() already gives the new value inside on_change.
        set_on(!on_);
        if (on_change) on_change(on_);
    };
}

void CheckBox::set_on(bool on) {
    on_ = on;
    off_->visible = !on;
    tick_->visible = on;
}

}  // namespace platform
