// State commands: the app's named values, and what a run leaves for a person (screenshots, the
// display tree, frame times).
#include <fstream>

#include "platform/automation/commands/families.h"
#include "platform/core/json_bounds.h"

namespace platform {

void add_state_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("expect-state", 1, [&host](const ScriptLine& l) -> Result {
        std::string rest = l.rest;
        size_t name_end = rest.find_first_not_of(" \t");
        rest = name_end == std::string::npos ? "" : rest.substr(name_end);
        rest = rest.substr(std::min(rest.size(), l.args[0].size()));
        auto want = nlohmann::json::parse(rest, nullptr, false);
        if (want.is_discarded())
            return "a JSON value after " + l.args[0] + ", found " + quote(rest);
        auto have = host.app().state(l.args[0]);
        if (!have) return "a state value named " + l.args[0] + ", found none";
        if (*have != want) return l.args[0] + " = " + want.dump() + ", found " + have->dump();
        return std::nullopt;
    });
    d.add_command("shot", 1, [&host](const ScriptLine& l) -> Result {
        std::string error;
        if (!host.shot(l.args[0], &error)) return "a screenshot in " + l.args[0] + ", " + error;
        return std::nullopt;
    });
    d.add_command("dump", 1, [&d](const ScriptLine& l) -> Result {
        std::ofstream out(l.args[0]);
        if (!out) return "a writable file " + l.args[0];
        out << dump_json(d.dump(), 1) << "\n";
        return std::nullopt;
    });
    d.add_command("reset-frame-times", [&host](const ScriptLine&) -> Result {
        host.reset_frame_times();
        return std::nullopt;
    });
}

}  // namespace platform
