// A plain labelled button: its label (a text node, embossed or not) centred on a touch area of the
// given size, the button's position being its centre. It dims its label while a finger holds it
// down and clicks when the finger lifts there; see ButtonBehavior.
#pragma once

#include <functional>
#include <memory>

#include "platform/display/node.h"
#include "platform/widget/button_behavior.h"

namespace platform {

class TextButton : public Group {
  public:
    TextButton(std::shared_ptr<Text> label, float w, float h);
    std::string_view type() const override { return "button"; }
    std::optional<std::string> text_value() const override { return label_->text_value(); }

    std::function<void()> on_click;
    ButtonBehavior& behavior() { return *behavior_; }
    void click() { behavior_->click(); }
    bool pressed() const { return behavior_->pressed(); }

  private:
    std::shared_ptr<Text> label_;
    std::shared_ptr<ButtonBehavior> behavior_;
};

}  // namespace platform
