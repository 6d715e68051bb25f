// A check-box switch drawn from an unticked and a ticked image; a finger lifted inside it flips it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/node.h"

namespace platform {

class CheckBox : public Group {
  public:
    CheckBox(const std::string& off_image, const std::string& on_image, float size, bool on);
    std::string_view type() const override { return "checkbox"; }
    std::optional<std::string> text_value() const override { return on_ ? "on" : "off"; }
    std::optional<bool> selected_state() const override { return on_; }

    bool is_on() const { return on_; }
    void set_on(bool on);
    std::function<void(bool now_on)> on_change;

  private:
    bool on_;
    std::shared_ptr<Image> off_, tick_;
};

}  // namespace platform
