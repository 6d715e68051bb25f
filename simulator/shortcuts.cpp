#include "simulator/shortcuts.h"

#include <SDL.h>

#include <algorithm>

namespace simulator {

using platform::Host;

struct Shortcuts::Shortcut {
    std::vector<SDL_Keycode> keys;
    const char* shown;  // the key in the help line; null: not listed there
    const char* what;
    void (Shortcuts::*run)(Host&);
};

// Every key the simulator takes, in the order the help line lists them.
const std::vector<Shortcuts::Shortcut>& Shortcuts::table() {
    static const std::vector<Shortcut> shortcuts = {
        {{SDLK_p}, "P", "push message", &Shortcuts::send_push},
        {{SDLK_n}, "N", "jump to the next notification", &Shortcuts::next_notification},
        {{SDLK_l}, "L", "list notifications", &Shortcuts::list_notifications},
        {{SDLK_r}, "R", "restart", &Shortcuts::restart},
        {{SDLK_s}, "S", "screenshot", &Shortcuts::screenshot},
        {{SDLK_ESCAPE}, "Esc", "quit", &Shortcuts::quit},
        {{SDLK_h, SDLK_F1}, nullptr, "this list", &Shortcuts::show_help},
    };
    return shortcuts;
}

void Shortcuts::handle(Host& host, const platform::InputEvent& ev) {
    for (const auto& s : table()) {
        if (std::find(s.keys.begin(), s.keys.end(), ev.key) == s.keys.end()) continue;
        (this->*(s.run))(host);
        return;
    }
}

std::string Shortcuts::help() const {
    std::string out = "mouse = finger";
    for (const auto& s : table())
        if (s.shown) out += std::string("; ") + s.shown + " " + s.what;
    return out;
}

void Shortcuts::send_push(Host& host) {
    if (samples_.empty()) return;
    const auto& sample = samples_[next_sample_++ % samples_.size()];
    host.console().print("(simulator: push \"" + sample.text + "\")");
    host.runtime().push.deliver(sample.text, sample.data);
    host.runtime().stage.mark_dirty();
}

void Shortcuts::next_notification(Host& host) {
    if (host.notifications().next_due()) {
        host.console().print("(simulator: the clock jumps to the next notification)");
        host.deliver_next_notification();
    } else {
        host.console().print("(simulator: no notification is pending)");
    }
}

void Shortcuts::list_notifications(Host& host) {
    for (const auto& line : host.describe_notifications())
        host.console().print("(simulator: " + line + ")");
}

void Shortcuts::restart(Host& host) {
    host.console().print("(simulator: restart)");
    host.restart();
}

void Shortcuts::screenshot(Host& host) {
    auto file =
        host.options().folders.device / ("shot-" + std::to_string(host.stats().frames) + ".png");
    std::string error;
    if (host.shot(file, &error))
        host.console().print("(simulator: screenshot " + file.string() + ")");
    else
        host.console().print("(simulator: screenshot failed: " + error + ")");
}

void Shortcuts::quit(Host& host) {
    host.quit();
}

void Shortcuts::show_help(Host& host) {
    host.console().print("(simulator: " + help() + ")");
}

}  // namespace simulator
