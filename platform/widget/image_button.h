// A button drawn from a normal and a pressed image. It shows the pressed image while a finger holds
// it down inside its bounds and clicks when the finger lifts there (or, when asked, as soon as it
// touches); see ButtonBehavior.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/node.h"
#include "platform/widget/button_behavior.h"

namespace platform {

class ImageButton : public Group {
  public:
    ImageButton(const std::string& image, const std::string& pressed_image, float w, float h);
    std::string_view type() const override { return "button"; }

    // What the button does when clicked.
    std::function<void()> on_click;

    ButtonBehavior& behavior() { return *behavior_; }
    // Runs the click as a completed press would.
    void click() { behavior_->click(); }
    bool pressed() const { return pressed_->visible; }

  private:
    std::shared_ptr<Image> normal_, pressed_;
    std::shared_ptr<ButtonBehavior> behavior_;
};

}  // namespace platform
