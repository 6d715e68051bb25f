// SDL's input events as the platform's: the left mouse button is the finger (pressed, moved while
// pressed, released), keys keep SDL's code and modifiers, typed and composed text is checked to be
// UTF-8, and an exposed or resized window asks for a redraw. Written once here for every window.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>

#include "platform/backend/backend.h"
#include "platform/core/utf8.h"
#include "platform/display/keyboard.h"

namespace platform {

class SdlInput {
  public:
    // The platform's event for an SDL event, or nothing for events it has no use for (a hovering
    // mouse, the right button, a key held down repeating, ...).
    std::optional<InputEvent> translate(const SDL_Event& e);
    bool finger_down() const { return finger_down_; }

  private:
    std::optional<InputEvent> finger(TouchPhase phase, int x, int y);
    bool finger_down_ = false;
};

// A key event in the display tree's terms.
KeyEvent key_event_of(const InputEvent& ev);

}  // namespace platform
