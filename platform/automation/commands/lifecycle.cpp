// Lifecycle commands: the virtual clock, new launches, the end of the launch.
#include <cstdlib>

#include "platform/automation/commands/families.h"

namespace platform {

void add_lifecycle_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("wait", 1, [&host](const ScriptLine& l) -> Result {
        if (!host.advance(std::atoll(l.args[0].c_str())))
            return "a wait of 0 ms or more that keeps the clock before the year 10000, found " +
                   l.args[0];
        return std::nullopt;
    });
    d.add_command("restart", [&host](const ScriptLine& l) -> Result {
        // With a duration, the app stays closed that long first.
        int64_t closed_ms = l.args.empty() ? 0 : std::atoll(l.args[0].c_str());
        if (!host.restart(closed_ms))
            return "a closed time of 0 ms or more that keeps the clock before the year 10000, "
                   "found " +
                   l.args[0];
        return std::nullopt;
    });
    d.add_command("quit", [&d](const ScriptLine&) -> Result {
        d.request_quit();
        return std::nullopt;
    });
}

}  // namespace platform
