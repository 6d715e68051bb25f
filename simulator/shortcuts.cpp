/*
 * Looks a pressed key up in one static table and runs the member function of its entry on the
 * host. The help line is built from the same table, so an entry added there is both handled and
 * listed. The host is passed in with each call and not kept; what stays between presses is the
 * samples, the screen to open and two counters that step through the samples and the places. The
 * actions report on the host's console, in parentheses.
 */
#include "simulator/shortcuts.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace simulator {

using platform::Host;

struct Shortcuts::Shortcut {
    // A list, so that one entry can answer to several keys.
    std::vector<SDL_Keycode> keys;
    const char* shown;  // the key in the help line
    const char* what;
    // A pointer to member rather than a bound call, so one static table serves any Shortcuts
    // object; handle() supplies the object.
    void (Shortcuts::*run)(Host&);
    // Esc alone, while nothing takes typing; every other shortcut is held with Ctrl or Alt, so
    // typing never fires one.
    bool plain = false;
};

// Every key the simulator takes, in the order the help line lists them.
const std::vector<Shortcuts::Shortcut>& Shortcuts::table() {
    // Built on the first call. handle() stops at the first entry that holds the key, so a key
    // repeated further down would never run.
    static const std::vector<Shortcut> shortcuts = {
        {{SDLK_p}, "P", "push message", &Shortcuts::send_push},
        {{SDLK_n}, "N", "jump to the next notification", &Shortcuts::next_notification},
        {{SDLK_l}, "L", "list notifications", &Shortcuts::list_notifications},
        {{SDLK_r}, "R", "restart", &Shortcuts::restart},
        {{SDLK_s}, "S", "screenshot", &Shortcuts::screenshot},
        {{SDLK_g}, "G", "next device position", &Shortcuts::next_position},
        {{SDLK_o}, "O", "open", &Shortcuts::open_screen},
        {{SDLK_q}, "Q", "quit", &Shortcuts::quit},
        {{SDLK_h}, "H", "this list", &Shortcuts::show_help},
        {{SDLK_ESCAPE}, "Esc", "quit, when nothing takes typing", &Shortcuts::quit, true},
    };
    return shortcuts;
}

bool Shortcuts::held_with_modifier(uint16_t mods) {
    // AltGr (right Alt, reported by some systems with Ctrl as well) types characters: it is no
    // shortcut modifier.
    if (mods & (KMOD_RALT | KMOD_MODE)) return false;
    // Ctrl counts on either side, Alt only on the left.
    return (mods & (KMOD_CTRL | KMOD_LALT)) != 0;
}

void Shortcuts::handle(Host& host, const platform::InputEvent& ev) {
    for (const auto& s : table()) {
        if (std::find(s.keys.begin(), s.keys.end(), ev.key) == s.keys.end()) continue;
        // The runtime is asked only while the host is running; otherwise nothing can be typing,
        // and Esc may quit.
        const bool typing = host.running() && host.runtime().stage.focused();
        // Reads as: a plain entry is refused while typing or with a modifier, any other entry
        // without one. So P alone does nothing, and neither does Ctrl+Esc.
        if (s.plain ? typing || held_with_modifier(ev.mods) : !held_with_modifier(ev.mods)) return;
        (this->*(s.run))(host);
        return;
    }
}

std::string Shortcuts::help() const {
    std::string out = "mouse = finger; with Ctrl (or the left Alt):";
    std::string sep = " ";
    for (const auto& s : table()) {
        // Plain entries wait for the second loop, because the opening words say that what follows
        // is held with Ctrl.
        if (s.plain) continue;
        const bool opens = s.run == &Shortcuts::open_screen;
        // Left out under the same condition that makes open_screen() do nothing.
        if (opens && open_screen_.empty()) continue;
        out += sep + s.shown + " " + s.what + (opens ? " " + open_screen_ : "");
        // The first item follows the colon after a space, the later ones after a comma.
        sep = ", ";
    }
    for (const auto& s : table())
        if (s.plain) out += std::string("; ") + s.shown + " " + s.what;
    return out;
}

void Shortcuts::send_push(Host& host) {
    // Also keeps the modulo below from dividing by zero.
    if (samples_.empty()) return;
    // The counter only grows and the modulo wraps it: three samples go 0, 1, 2, 0.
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
    // Named by the frame count, so frame 120 gives shot-120.png, and two shots at the same count
    // get the same name.
    auto file =
        host.options().folders.device / ("shot-" + std::to_string(host.stats().frames) + ".png");
    // The result stays in scope in the else branch, which reads its error.
    if (const auto shot = host.shot(file))
        host.console().print("(simulator: screenshot " + file.string() + ")");
    else
        host.console().print("(simulator: screenshot failed: " + shot.error() + ")");
}

namespace {

struct Place {
    const char* name;  // null: the device has no location
    double lat, lon;
};

// What the position shortcut moves the device to, in turn, after the start position.
const Place kPlaces[] = {
    {"Bologna", 44.4949, 11.3426}, {"Roma", 41.9028, 12.4964},
    {"Napoli", 40.8518, 14.2681},  {"Palermo", 38.1157, 13.3615},
    {"Trento", 46.0748, 11.1217},  {"Aosta", 45.7370, 7.3201},
    {"Cagliari", 39.2238, 9.1217}, {nullptr, 0, 0},
    {"Milano", 45.4642, 9.1900},
};

}  // namespace

// Steps through the table and wraps: the first press gives Bologna, the eighth no location, the
// ninth Milano and the tenth Bologna again.
void Shortcuts::next_position(Host& host) {
    const Place& p = kPlaces[next_place_++ % std::size(kPlaces)];
    // Has to come before the message below, which would build a string from the null name.
    if (!p.name) {
        host.geo().set_position(std::nullopt);
        host.console().print("(simulator: no location)");
        return;
    }
    host.geo().set_position(platform::geo::LatLon{p.lat, p.lon});
    char where[64];
    std::snprintf(where, sizeof where, "%.4f,%.4f", p.lat, p.lon);
    host.console().print(std::string("(simulator: position ") + p.name + " " + where + ")");
}

void Shortcuts::open_screen(Host& host) {
    // The running check keeps the runtime from being used while the app is not running.
    if (open_screen_.empty() || !host.running()) return;
    host.console().print("(simulator: open " + open_screen_ + ")");
    host.runtime().scenes.show(open_screen_);
    host.runtime().stage.mark_dirty();
}

void Shortcuts::quit(Host& host) {
    host.quit();
}

void Shortcuts::show_help(Host& host) {
    host.console().print("(simulator: " + help() + ")");
}

}  // namespace simulator
