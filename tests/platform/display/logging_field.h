// A node that takes the keyboard focus as a text field does and writes what reaches it into a log:
// Backspace, text, editing text, focus and blur.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/stage.h"

namespace display_tests {

inline std::shared_ptr<platform::GradientRect> logging_field(std::vector<std::string>& log) {
    using namespace platform;
    auto n = std::make_shared<GradientRect>(100, 30, Color{}, Color{});
    n->id = "field";
    n->on_key = [&log](const KeyEvent& k) {
        if (k.key != Key::Backspace) return false;
        log.push_back("backspace");
        return true;
    };
    n->on_text = [&log](const TextEvent& t) { log.push_back("text " + t.text); };
    n->on_editing = [&log](const EditingEvent& e) { log.push_back("editing " + e.text); };
    n->on_focus = [&log](bool f) { log.push_back(f ? "focus" : "blur"); };
    return n;
}

}  // namespace display_tests
