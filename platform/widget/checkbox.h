// A check-box switch drawn from an unticked and a ticked image; a click (a finger lifted inside
// it) flips it and tells on_change.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/node.h"
#include "platform/widget/button_behavior.h"

namespace platform {

class CheckBox : public Group {
  public:
    CheckBox(const std::string& off_image, const std::string& on_image, float size, bool on);
    std::string_view type() const override { return "checkbox"; }
    std::optional<std::string> text_value() const override { return on_ ? "on" : "off"; }
    std::optional<bool> selected_state() const override { return on_; }

    bool is_on() const { return on_; }
    // Sets the state without telling on_change.
    void set_on(bool on);
    std::function<void(bool now_on)> on_change;
    // Flips it as a finger would.
    void click() { behavior_->click(); }

  private:
    bool on_;
    std::shared_ptr<Image> off_, tick_;
    std::shared_ptr<ButtonBehavior> behavior_;
};

}  // namespace platform
