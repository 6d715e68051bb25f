// A single-line text field: UTF-8 text with a caret, typed through the device's keyboard. A touch
// on the field gives it the keyboard focus, which asks the device for text input over the field
// (SDL's text input in the window: SDL_TEXTINPUT and SDL_TEXTEDITING, so accented letters and
// input methods work). Typed text goes in at the caret as it comes, an input method's composition
// shows underlined at the caret until it is typed, Backspace and Delete take whole characters, the
// arrows, Home and End move the caret, and Return submits: the keyboard goes away and on_submit
// hears the text. Whatever is typed is kept exactly; text longer than the field scrolls within it
// so the caret stays in view, and nothing is drawn outside the field.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/display/node.h"
#include "platform/display/stage.h"
#include "platform/widget/button_behavior.h"

namespace platform {

class TextField : public Group {
  public:
    TextField(const Display& display, Stage& stage, float w, float h, TextStyle style,
              std::string text);
    std::string_view type() const override { return "textfield"; }
    std::optional<std::string> text_value() const override { return text_; }

    const std::string& text() const { return text_; }
    // New content, the caret at its end; the composition in progress is dropped.
    void set_text(std::string text);
    // The byte offset of the caret in the text (always at a character's start).
    size_t caret() const { return caret_; }
    const std::string& composition() const { return composition_; }

    // Takes the keyboard focus (and with it the device's keyboard).
    void focus();
    bool focused() const;

    // Return was pressed: the keyboard has gone; the text as it stands.
    std::function<void(const std::string& text)> on_submit;
    // The text changed by typing or deleting.
    std::function<void(const std::string& text)> on_change;

  private:
    bool key(const KeyEvent& ev);
    void typed(const std::string& text);
    void composing(const EditingEvent& ev);
    void focus_changed(bool focused);
    // Asks for the device's keyboard over the field, with what it holds.
    void start_text_input();
    void changed();
    // Shows the text, the composition and the caret, scrolled so the caret is in view.
    void layout();

    const Display& display_;
    Stage& stage_;
    TextStyle style_;
    std::string text_;
    std::string composition_;
    size_t caret_ = 0;
    float scroll_x_ = 0;
    std::shared_ptr<Group> inner_;
    std::shared_ptr<Text> shown_;
    std::shared_ptr<GradientRect> caret_bar_, underline_;
    std::shared_ptr<ButtonBehavior> behavior_;
};

}  // namespace platform
