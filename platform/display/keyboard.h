// Keyboard input in the display tree's own terms: a key pressed (the keys a text field or a list
// cares about by name, any other by the backend's code) with its modifiers, text typed (whole
// characters, UTF-8, after the input method composed them) and the composition in progress.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class Key {
    Other,  // see KeyEvent::code
    Backspace,
    Delete,
    Return,
    Escape,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
};

struct KeyEvent {
    Key key = Key::Other;
    int32_t code = 0;  // the backend's key code (an SDL keycode), for keys without a name here
    bool ctrl = false, alt = false, shift = false;
};

// Typed text: what a text field inserts. Keys that type text also arrive as KeyEvents, which a text
// field leaves alone (it takes Backspace, the arrows, Return and the like).
struct TextEvent {
    std::string text;
};

// What the input method is composing, not yet typed: shown at the caret, replaced by the next
// TextEvent. Empty text: the composition is over. start/length: the caret or the selected part of
// the composition, in characters.
struct EditingEvent {
    std::string text;
    int start = 0, length = 0;
};

}  // namespace platform
