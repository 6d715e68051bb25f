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
    on_touch = [this](const TouchEvent& ev) { return handle(ev); };
    // A tap on the button is the button's: it does not reach what lies behind.
    on_tap = [](const TapEvent&) { return true; };
}

bool ImageButton::handle(const TouchEvent& ev) {
    auto keep = shared_from_this();  // an action may remove the button from the tree
    auto show_pressed = [this](bool down) {
        pressed_->visible = down;
        normal_->visible = !down;
    };
    const bool inside = world_bounds().contains(ev.x, ev.y);
    switch (ev.phase) {
        case TouchPhase::Began:
            show_pressed(true);
            if (on_press) on_press();
            return true;
        case TouchPhase::Moved:
            show_pressed(inside);
            return true;
        case TouchPhase::Ended:
            show_pressed(false);
            if (inside && on_release) on_release();
            return true;
        case TouchPhase::Cancelled:
            show_pressed(false);
            return true;
    }
    return true;
}

}  // namespace platform
