// Expectations on what the app shows and plays: screens, the display tree, sounds, console lines;
// and the requests it sent.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/automation/commands/families.h"

namespace platform {

void add_expect_commands(Driver& d) {
    using Result = Driver::Result;
    using Match = Driver::Match;
    Host& host = d.host();
    // How far the sound and console checks have read: each check looks only at what came after.
    struct Marks {
        size_t console = 0;
        size_t sound = 0;
    };
    auto marks = std::make_shared<Marks>();

    d.add_command("expect-requests", 1, [&host](const ScriptLine& l) -> Result {
        const std::string found = std::to_string(host.requests_started());
        if (found != l.args[0]) return l.args[0] + " request(s) sent since start, found " + found;
        return std::nullopt;
    });
    d.add_command("expect-screen", 1, [&host](const ScriptLine& l) -> Result {
        std::string cur = host.runtime().scenes.current();
        if (cur.empty()) cur = "none";
        if (cur != l.args[0]) return "screen " + l.args[0] + ", found " + cur;
        return std::nullopt;
    });
    d.add_command("expect-overlay", 1, [&host](const ScriptLine& l) -> Result {
        std::string cur = host.runtime().scenes.overlay();
        if (cur.empty()) cur = "none";
        if (cur != l.args[0]) return "overlay " + l.args[0] + ", found " + cur;
        return std::nullopt;
    });
    d.add_command("expect-view", 2, [&host](const ScriptLine& l) -> Result {
        bool has = host.runtime().scenes.has_view(l.args[0]);
        if (has != (l.args[1] == "yes"))
            return l.args[0] + (l.args[1] == "yes" ? " with a view" : " without a view") +
                   ", found " + (has ? "one" : "none");
        return std::nullopt;
    });
    d.add_match_command("expect-bounds", 5, [](const ScriptLine& l, const Match& m) -> Result {
        Rect b = m.node->world_bounds();
        const float want[4] = {
            std::strtof(l.args[1].c_str(), nullptr), std::strtof(l.args[2].c_str(), nullptr),
            std::strtof(l.args[3].c_str(), nullptr), std::strtof(l.args[4].c_str(), nullptr)};
        const float have[4] = {b.x, b.y, b.w, b.h};
        for (int i = 0; i < 4; ++i) {
            if (std::abs(want[i] - have[i]) > 0.5f) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "%s at %g,%g size %gx%g, found %g,%g size %gx%g",
                              l.args[0].c_str(), want[0], want[1], want[2], want[3], have[0],
                              have[1], have[2], have[3]);
                return std::string(buf);
            }
        }
        return std::nullopt;
    });
    d.add_command("expect-visible", 1, [&d](const ScriptLine& l) -> Result {
        if (d.find(l.args[0]).empty()) return l.args[0] + " visible, found it hidden or absent";
        return std::nullopt;
    });
    d.add_command("expect-hidden", 1, [&d](const ScriptLine& l) -> Result {
        if (!d.find(l.args[0]).empty()) return l.args[0] + " hidden, found it visible";
        return std::nullopt;
    });
    d.add_command("expect-count", 2, [&d](const ScriptLine& l) -> Result {
        size_t n = d.find(l.args[0]).size();
        if (std::to_string(n) != l.args[1])
            return l.args[1] + " visible " + l.args[0] + ", found " + std::to_string(n);
        return std::nullopt;
    });
    d.add_match_command("expect-text", 2, [](const ScriptLine& l, const Match& m) -> Result {
        auto t = m.node->text_value();
        if (t != l.args[1])
            return l.args[0] + " with text " + quote(l.args[1]) + ", found " +
                   (t ? quote(*t) : std::string("no text"));
        return std::nullopt;
    });
    d.add_command("expect-sound", 1, [&host, marks](const ScriptLine& l) -> Result {
        const auto& played = host.audio().played();
        if (played.size() <= marks->sound) return "sound " + l.args[0] + ", found no sound played";
        std::string last = played.back();
        marks->sound = played.size();
        if (last != l.args[0]) return "sound " + l.args[0] + ", found " + last;
        return std::nullopt;
    });
    d.add_command("expect-no-sound", [&host, marks](const ScriptLine&) -> Result {
        const auto& played = host.audio().played();
        if (played.size() > marks->sound) {
            std::string last = played.back();
            marks->sound = played.size();
            return "no sound, found " + last;
        }
        return std::nullopt;
    });
    d.add_command("expect-console", 1, [&host, marks](const ScriptLine& l) -> Result {
        const auto& lines = host.console().lines();
        for (size_t i = marks->console; i < lines.size(); ++i) {
            if (lines[i] == l.args[0]) {
                marks->console = i + 1;
                return std::nullopt;
            }
        }
        std::string seen = marks->console < lines.size() ? quote(lines.back()) : "nothing new";
        return "console line " + quote(l.args[0]) + ", found " + seen + " last";
    });
}

}  // namespace platform
