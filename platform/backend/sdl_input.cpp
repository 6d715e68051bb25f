/*
 * Translates SDL events one at a time into the platform's, returning nothing for those to be
 * ignored. The only state kept between events is whether the left button is down, which pairs each
 * release with a press and lets motion through only in between. Key events leave translate() with
 * SDL's raw code and modifiers; key_event_of() turns those into named keys and flags as a second
 * step.
 */
#include "platform/backend/sdl_input.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::optional<InputEvent> SdlInput::finger(TouchPhase phase, int x, int y) {
    InputEvent ev{InputEvent::Kind::Touch};
    ev.phase = phase;
    ev.px = static_cast<float>(x);
    ev.py = static_cast<float>(y);
    return ev;
}

std::optional<InputEvent> SdlInput::translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return InputEvent{InputEvent::Kind::Quit};
        case SDL_MOUSEBUTTONDOWN:
            // A second press before the release is dropped, so two Began events never come without
            // an Ended between them.
            if (e.button.button != SDL_BUTTON_LEFT || finger_down_) return std::nullopt;
            finger_down_ = true;
            return finger(TouchPhase::Began, e.button.x, e.button.y);
        case SDL_MOUSEMOTION:
            if (!finger_down_) return std::nullopt;  // a hovering mouse is no finger
            return finger(TouchPhase::Moved, e.motion.x, e.motion.y);
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !finger_down_) return std::nullopt;
            finger_down_ = false;
            return finger(TouchPhase::Ended, e.button.x, e.button.y);
        case SDL_KEYDOWN: {
            if (e.key.repeat) return std::nullopt;
            InputEvent ev{InputEvent::Kind::Key};
            ev.key = e.key.keysym.sym;
            ev.mods = e.key.keysym.mod;
            return ev;
        }
        case SDL_TEXTINPUT: {
            InputEvent ev{InputEvent::Kind::Text};
            // strnlen keeps the read within SDL's fixed array even if it holds no terminator.
            ev.text.assign(e.text.text, strnlen(e.text.text, sizeof e.text.text));
            if (ev.text.empty() || !valid_utf8(ev.text)) return std::nullopt;
            return ev;
        }
        case SDL_TEXTEDITING: {
            InputEvent ev{InputEvent::Kind::Editing};
            // Unlike typed text, a composition is not dropped for being empty, so one that has
            // been cleared can be passed on.
            ev.text.assign(e.edit.text, strnlen(e.edit.text, sizeof e.edit.text));
            if (!valid_utf8(ev.text)) return std::nullopt;
            // Negative values from SDL become 0.
            ev.edit_start = std::max(0, e.edit.start);
            ev.edit_length = std::max(0, e.edit.length);
            return ev;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                return InputEvent{InputEvent::Kind::Redraw};
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

KeyEvent key_event_of(const InputEvent& ev) {
    struct Named {
        SDL_Keycode code;
        Key key;
    };
    static constexpr Named kNamed[] = {
        {SDLK_BACKSPACE, Key::Backspace}, {SDLK_DELETE, Key::Delete}, {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return},     {SDLK_ESCAPE, Key::Escape}, {SDLK_TAB, Key::Tab},
        {SDLK_LEFT, Key::Left},           {SDLK_RIGHT, Key::Right},   {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},           {SDLK_HOME, Key::Home},     {SDLK_END, Key::End},
    };
    KeyEvent out;
    out.code = ev.key;
    // A key missing from the table leaves out.key at its default, and out.code still tells which
    // it was. Both Enter keys come out as Key::Return.
    for (const auto& n : kNamed)
        if (n.code == ev.key) out.key = n.key;
    // Each of these masks covers the left and the right key, so either one sets the flag.
    out.ctrl = (ev.mods & KMOD_CTRL) != 0;
    out.alt = (ev.mods & KMOD_ALT) != 0;
    out.shift = (ev.mods & KMOD_SHIFT) != 0;
    return out;
}

}  // namespace platform
