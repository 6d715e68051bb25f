// A button drawn from a normal and a pressed image. It shows the pressed image while a finger is
// down on it and acts when the finger lifts inside its bounds (or, when asked, as soon as it
// touches).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/node.h"

namespace platform {

class ImageButton : public Group {
  public:
    ImageButton(const std::string& image, const std::string& pressed_image, float w, float h);
    std::string_view type() const override { return "button"; }

    std::function<void()> on_release;
    std::function<void()> on_press;  // acts on the first contact instead

    bool pressed() const { return pressed_->visible; }

  private:
    bool handle(const TouchEvent& ev);
    std::shared_ptr<Image> normal_, pressed_;
};

}  // namespace platform
