/*
 * Stacks a normal and a pressed image and lets the attached ButtonBehavior swap which is visible,
 * so the image's visibility doubles as the pressed state.
 */
#include "platform/widget/image_button.h"

namespace platform {

ImageButton::ImageButton(const std::string& image, const std::string& pressed_image, float w,
                         float h) {
    width = w;
    height = h;
    normal_ = std::make_shared<Image>(image, w, h);
    pressed_ = std::make_shared<Image>(pressed_image, w, h);
    for (auto& img : {normal_, pressed_}) img->set_top_left(0, 0);
    pressed_->visible = false;
    insert(normal_);
    insert(pressed_);
    behavior_ = ButtonBehavior::attach(*this);
    behavior_->on_pressed = [this](bool down) {
        pressed_->visible = down;
        normal_->visible = !down;
    };
    behavior_->on_click = [this] {
        // Read at click time, so the owner can assign on_click after construction.
        if (on_click) on_click();
    };
}

}  // namespace platform
