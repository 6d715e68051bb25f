// Keyboard commands: keys and typed text as the simulator's keyboard gives them (the focused node
// first, then the simulator's shortcuts), and what has the focus and the text input.
#include <SDL.h>

#include <cmath>
#include <cstdio>

#include "platform/automation/arguments.h"
#include "platform/automation/commands/families.h"
#include "platform/backend/sdl_input.h"

namespace platform {

namespace {

// One prefix, its plus sign included, and the SDL modifier bit it stands for.
struct Modifier {
    const char* name;
    uint16_t mods;
};
// The modifiers a key may be held with, written before it: "ctrl+r", "alt+p", "shift+tab".
constexpr Modifier kModifiers[] = {
    {"ctrl+", KMOD_LCTRL}, {"alt+", KMOD_LALT}, {"altgr+", KMOD_RALT}, {"shift+", KMOD_LSHIFT}};

// "ctrl+r", "return", "backspace", "F1", "a": the key and its modifiers, or nothing.
std::optional<InputEvent> parse_key(std::string text) {
    InputEvent ev{InputEvent::Kind::Key};
    // Passes over the table repeat until one strips nothing, so prefixes may come in any order.
    // For "shift+ctrl+r" the first pass removes "shift+", the second "ctrl+", and the third finds
    // nothing and leaves "r".
    for (bool more = true; more;) {
        more = false;
        for (const auto& m : kModifiers) {
            const std::string prefix = m.name;
            // The text must be longer than the prefix, so a bare "ctrl+" is not emptied but goes
            // to the key lookup whole. Case is ignored.
            if (text.size() > prefix.size() &&
                SDL_strncasecmp(text.c_str(), m.name, prefix.size()) == 0) {
                ev.mods |= m.mods;
                text.erase(0, prefix.size());
                more = true;
            }
        }
    }
    // SDL looks the name up without regard to case and gives SDLK_UNKNOWN for a name it does not
    // have.
    ev.key = SDL_GetKeyFromName(text.c_str());
    if (ev.key == SDLK_UNKNOWN) return std::nullopt;
    return ev;
}

// Same order as the arguments of expect-text-input, so a reported area can be copied into a
// script.
std::string describe(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g %g %g %g", r.x, r.y, r.w, r.h);
    return buf;
}

}  // namespace

void add_keyboard_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("key", 1, [&host](const ScriptLine& l) -> Result {
        auto ev = parse_key(l.args[0]);
        if (!ev) return Error("a key such as ctrl+r, return or a, found " + quote(l.args[0]));
        host.input(*ev);
        host.settle();
        return {};
    });
    d.add_command("type", 1, [&host](const ScriptLine& l) -> Result {
        if (!valid_utf8(l.args[0])) return Error("text in UTF-8, found other bytes");
        auto focused = host.runtime().stage.focused();
        // Checked before the event is sent, so that typing with nothing to receive it fails the
        // script instead of passing unnoticed.
        if (!focused || !focused->on_text)
            return Error(std::string("something focused that takes text, found ") +
                         (focused ? "one that takes none" : "nothing focused"));
        InputEvent ev{InputEvent::Kind::Text};
        ev.text = l.args[0];
        host.input(ev);
        host.settle();
        return {};
    });
    d.add_command("expect-focus", 1, [&d, &host](const ScriptLine& l) -> Result {
        auto focused = host.runtime().stage.focused();
        // An object without an id still holds the focus, so it is described in words and not
        // mistaken for "none".
        const std::string found =
            focused ? (focused->id.empty() ? "an object without id" : focused->id) : "none";
        if (l.args[0] == "none") {
            if (focused) return Error("no focus, found " + found);
            return {};
        }
        // The selector may match several objects; it is enough that one of them is the focused
        // node itself. With nothing focused the loop finds no match and the error says "none".
        for (const auto& m : d.find(l.args[0]))
            if (m.node == focused) return {};
        return Error("the focus on " + l.args[0] + ", found " + found);
    });
    d.add_command("expect-text-input", 1, 4, [&host](const ScriptLine& l) -> Result {
        auto area = host.text_input_area();
        const std::string found = area ? describe(*area) : "none";
        if (l.args[0] == "none") {
            if (area) return Error("no text input, found " + found);
            return {};
        }
        // Registration allows one to four arguments, but only "none" alone or all four numbers
        // make sense; two or three end here.
        if (l.args.size() < 4) return Error("none, or X Y W H");
        float want[4];
        for (size_t i = 0; i < 4; ++i) {
            auto n = parse_number(l.args[i], -1e6, 1e6);
            if (!n) return Error("a number, found " + quote(l.args[i]));
            want[i] = static_cast<float>(*n);
        }
        const Rect w{want[0], want[1], want[2], want[3]};
        // The backend takes whole device pixels: allow a pixel's worth each way.
        const auto& m = host.runtime().display.metrics();
        // At a scale of 2 the slack is 0.51 units: one pixel and a small margin. The smaller scale
        // gives the larger pixel, and so the wider allowance. Width and height get twice the
        // slack, since the two edges may each be off by a pixel in opposite directions.
        const float slack = 1.0f / std::min(m.scale_x, m.scale_y) + 0.01f;
        if (!area || std::abs(area->x - w.x) > slack || std::abs(area->y - w.y) > slack ||
            std::abs(area->w - w.w) > 2 * slack || std::abs(area->h - w.h) > 2 * slack)
            return Error("text input over " + describe(w) + ", found " + found);
        return {};
    });
}

}  // namespace platform
