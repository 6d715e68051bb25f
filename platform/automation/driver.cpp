// The driver itself: the table of commands, running a script line by line, the touches it gives.
#include "platform/automation/driver.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "platform/automation/arguments.h"
#include "platform/automation/commands/families.h"
#include "platform/core/folders.h"
#include "platform/core/json_bounds.h"

namespace platform {

// Runs a script against the host, one line at a time, and stops at the first failure. The
// constructor fills two tables, plain commands and their try forms; run_line looks a name up in
// one of them and calls the handler found. The add_ helpers wrap handlers in shared checks, so a
// handler starts with its arguments counted or its target already found. Handlers return an error
// worded to follow "expected", which run_text prints with the script's name and line number.
// Touches pass through one method that remembers the last point.
std::string quote(const std::string& s) {
    return dump_json(nlohmann::json(s));  // a script may hold bytes that are not UTF-8
}

// host_ is set before the body runs, which matters because the families call host() while they
// register.
Driver::Driver(Host& host) : host_(host) {
    add_touch_commands(*this);
    add_expect_commands(*this);
    add_alert_commands(*this);
    add_notification_commands(*this);
    add_state_commands(*this);
    add_position_commands(*this);
    add_lifecycle_commands(*this);
    add_keyboard_commands(*this);
    add_widget_commands(*this);
}

void Driver::add_command(const std::string& name, Command command) {
    // A name registered twice keeps the later handler, without an error.
    commands_[name] = std::move(command);
}

void Driver::add_command(const std::string& name, size_t args, Command command) {
    add_command(name, args, args, std::move(command));
}

void Driver::add_command(const std::string& name, size_t min_args, size_t max_args,
                         Command command) {
    // The count is checked ahead of the handler, which may then index its arguments up to
    // min_args. A command taking 2 to 3 that gets one fails with "2 to 3 argument(s)", found 1.
    add_command(name,
                [min_args, max_args, command = std::move(command)](const ScriptLine& l) -> Result {
                    if (l.args.size() < min_args || l.args.size() > max_args) {
                        std::string want = std::to_string(min_args);
                        if (max_args != min_args) want += " to " + std::to_string(max_args);
                        return Error(want + " argument(s) for " + l.command + ", found " +
                                     std::to_string(l.args.size()));
                    }
                    return command(l);
                });
}

void Driver::add_match_command(const std::string& name, size_t args, MatchCommand command) {
    // At least one argument is demanded even if args is 0, because the wrapper reads the selector
    // from l.args[0].
    add_command(name, std::max<size_t>(args, 1),
                [this, command = std::move(command)](const ScriptLine& l) -> Result {
                    Args a(l);
                    a.selector(0);
                    if (!a.ok()) return a.status();
                    auto m = find_one(l.args[0]);
                    if (!m) return Error(m.error());
                    return command(l, *m);
                });
}

void Driver::add_touch_command(const std::string& name, size_t args, TouchCommand command) {
    add_command(
        name, std::max<size_t>(args, 1),
        [this, command = std::move(command)](const ScriptLine& l) -> Result {
            Args a(l);
            a.selector(0);
            if (!a.ok()) return a.status();
            // A point given outright is touched as it stands: it returns before the search for a
            // match and before the test for blocked input.
            if (auto p = parse_at(l.args[0])) {
                const auto& m = host_.runtime().display.metrics();
                // The far edges are outside: with a content width of 320, x may be 319.5 but not
                // 320.
                if (p->x < 0 || p->y < 0 || p->x >= m.content_width || p->y >= m.content_height) {
                    // snprintf cuts a longer message to 159 characters and the closing zero, so a
                    // long command name cannot overrun the buffer.
                    char buf[160];
                    std::snprintf(buf, sizeof buf,
                                  "a point inside the content area (0 to %g, 0 to %g) "
                                  "for %s, found %g,%g",
                                  static_cast<double>(m.content_width),
                                  static_cast<double>(m.content_height), l.command.c_str(),
                                  static_cast<double>(p->x), static_cast<double>(p->y));
                    return Error(buf);
                }
                return command(l, p->x, p->y);
            }
            auto m = find_one(l.args[0]);
            if (!m) return Error(m.error());
            // Tested after the match, so a missing target is reported as such. Without it, a touch
            // the stage ignores would let the line pass.
            if (input_blocked())
                return Error(l.command + " " + l.args[0] +
                             " taken, found input ignored: a transition is running (wait-idle "
                             "waits for its end)");
            // The centre of the visible part is used, so a partly hidden match is touched where it
            // shows.
            return command(l, m->visible.cx(), m->visible.cy());
        });
}

void Driver::add_try_command(const std::string& name, Command command) {
    try_commands_[name] = std::move(command);
}

bool Driver::input_blocked() {
    auto& stage = host_.runtime().stage;
    // The callback may be unset, which counts as not blocked; it must be tested before it is
    // called.
    return stage.input_blocked && stage.input_blocked();
}

void Driver::request_quit() {
    host_.terminate();
    quit_ = true;
}

void Driver::touch(TouchPhase phase, float x, float y) {
    // Kept for release, which lifts the finger where the last touch was.
    last_x_ = x;
    last_y_ = y;
    auto& rt = host_.runtime();
    // Touches carry the virtual clock's time, so their spacing is what the caller advanced between
    // them: 50 ms for a tap.
    rt.stage.touch(phase, x, y, host_.clock().now_ms());
    host_.settle();
}

Driver::Result Driver::run_line(const ScriptLine& line) {
    // A push hands its bytes to the app as a network would; every other line is UTF-8 text.
    if (line.command != "push") {
        // The column counts bytes from 1 in the command, one space and the rest: a bad first byte
        // after tap is at offset 4, column 5.
        size_t bad = invalid_utf8_at(line.command + " " + line.rest);
        if (bad != std::string::npos)
            return Error("UTF-8 text, found a byte that is not UTF-8 at column " +
                         std::to_string(bad + 1));
    }
    const ScriptLine* run = &line;
    // Declared out here because run may point to it until the handler returns.
    ScriptLine inner;
    const Command* command = nullptr;
    if (line.command == "try") {
        // try NAME ARGS: the command's tolerant form, on the rest of the line.
        if (line.args.empty()) return Error("a command after try");
        auto t = try_commands_.find(line.args[0]);
        if (t == try_commands_.end()) {
            std::string known;
            for (const auto& [n, c] : try_commands_) known += (known.empty() ? "" : ", ") + n;
            return Error("a command with a try form (" + known + "), found " + quote(line.args[0]));
        }
        inner.number = line.number;
        inner.command = line.args[0];
        inner.args.assign(line.args.begin() + 1, line.args.end());
        auto rest = line.rest;
        size_t start = rest.find_first_not_of(" \t");
        // Cuts the name off, as the plain form's rest has none: "deliver-next 3" loses 12
        // characters and leaves " 3".
        rest = start == std::string::npos ? "" : rest.substr(start + inner.command.size());
        inner.rest = rest;
        run = &inner;
        command = &t->second;
    } else {
        auto it = commands_.find(line.command);
        if (it == commands_.end()) return Error("a known command, found " + quote(line.command));
        command = &it->second;
    }
    // After quit, only restart opens a new launch; nothing else has an app to act on.
    if (!host_.running() && run->command != "restart")
        return Error("a running app for " + run->command + ", found it closed" +
                     (quit_ ? " (quit ended the launch; restart opens a new one)" : ""));
    return (*command)(*run);
}

platform::Result<std::string> Driver::read_script(const std::filesystem::path& file) {
    auto text = read_file(file, kScriptLimit);
    if (!text) return Error(file.string() + ":0: cannot read the script: " + text.error());
    return text;
}

int Driver::run_file(const std::filesystem::path& file) {
    auto text = read_script(file);
    if (!text) {
        std::cerr << text.error() << "\n";
        return 1;
    }
    return run_file(file, *text);
}

int Driver::run_file(const std::filesystem::path& file, const std::string& text) {
    // Set before the lines run; calling run_text directly leaves base_ as it was.
    base_ = file.parent_path();
    return run_text(text, file.string());
}

int Driver::run_text(const std::string& text, const std::string& name) {
    // The whole text is parsed first, so a script that does not parse runs none of its lines.
    auto lines = parse_script(text);
    if (!lines) {
        std::cerr << name << ":" << lines.error() << "\n";
        return 1;
    }
    for (const auto& line : *lines) {
        const Result result = run_line(line);
        if (!result) {
            std::cerr << name << ":" << line.number << ": expected " << result.error() << "\n";
            host_.terminate();
            return 1;
        }
    }
    // After a closing quit this is a second call, so terminate() has to accept being repeated.
    host_.terminate();
    return 0;
}

}  // namespace platform
