// The driver itself: the table of commands, running a script line by line, the touches it gives.
#include "platform/automation/driver.h"

#include <algorithm>
#include <iostream>

#include "platform/automation/commands/families.h"
#include "platform/core/folders.h"
#include "platform/core/json_bounds.h"

namespace platform {

std::string quote(const std::string& s) {
    return dump_json(nlohmann::json(s));  // a script may hold bytes that are not UTF-8
}

Driver::Driver(Host& host) : host_(host) {
    add_touch_commands(*this);
    add_expect_commands(*this);
    add_alert_commands(*this);
    add_notification_commands(*this);
    add_state_commands(*this);
    add_position_commands(*this);
    add_lifecycle_commands(*this);
}

void Driver::add_command(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}

void Driver::add_command(const std::string& name, size_t min_args, Command command) {
    add_command(name, [min_args, command = std::move(command)](const ScriptLine& l) -> Result {
        if (l.args.size() < min_args)
            return std::to_string(min_args) + " argument(s) for " + l.command + ", found " +
                   std::to_string(l.args.size());
        return command(l);
    });
}

void Driver::add_match_command(const std::string& name, size_t min_args, MatchCommand command) {
    add_command(name, std::max<size_t>(min_args, 1),
                [this, command = std::move(command)](const ScriptLine& l) -> Result {
                    std::string error;
                    auto m = find_one(l.args[0], &error);
                    if (!m) return error;
                    return command(l, *m);
                });
}

void Driver::request_quit() {
    host_.terminate();
    quit_ = true;
}

void Driver::touch(TouchPhase phase, float x, float y) {
    last_x_ = x;
    last_y_ = y;
    auto& rt = host_.runtime();
    rt.stage.touch(phase, x, y, host_.clock().now_ms());
    host_.settle();
}

int Driver::run_file(const std::filesystem::path& file) {
    std::string why;
    auto text = read_file(file, kScriptLimit, &why);
    if (!text) {
        std::cerr << file.string() << ":0: cannot read the script: " << why << "\n";
        return 1;
    }
    base_ = file.parent_path();
    return run_text(*text, file.string());
}

int Driver::run_text(const std::string& text, const std::string& name) {
    std::string error;
    auto lines = parse_script(text, &error);
    if (!lines) {
        std::cerr << name << ":" << error << "\n";
        return 1;
    }
    for (const auto& line : *lines) {
        auto it = commands_.find(line.command);
        Result result;
        if (it == commands_.end()) {
            result = "a known command, found \"" + line.command + "\"";
        } else if (!host_.running() && line.command != "restart") {
            result = "a running app for " + line.command + ", found it closed";
        } else {
            result = it->second(line);
        }
        if (result) {
            std::cerr << name << ":" << line.number << ": expected " << *result << "\n";
            host_.terminate();
            return 1;
        }
        if (quit_) break;
    }
    host_.terminate();
    return 0;
}

}  // namespace platform
