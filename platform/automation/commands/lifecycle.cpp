// Lifecycle commands: the virtual clock (with or without the network's replies first), new
// launches, the end of the launch.
#include <charconv>
#include <cstdlib>

#include "platform/automation/commands/families.h"

namespace platform {

namespace {

// How long, in real time, a wait lets the requests in flight come to an end first.
constexpr int64_t kRequestsWaitMs = 10'000;

// Whole milliseconds, written as digits only.
std::optional<int64_t> milliseconds(const std::string& text) {
    int64_t ms = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (ec != std::errc() || end != text.data() + text.size() || ms < 0) return std::nullopt;
    return ms;
}

}  // namespace

void add_lifecycle_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    // wait lets every request in flight finish first (real time, at most 10 s); advance does not,
    // so a reply can be made to come after the screen that asked for it was left.
    for (bool finish_requests : {true, false}) {
        d.add_command(finish_requests ? "wait" : "advance", 1,
                      [&host, finish_requests](const ScriptLine& l) -> Result {
                          auto ms = milliseconds(l.args[0]);
                          if (!ms || !host.can_advance(*ms))
                              return "a wait of 0 ms or more that keeps the clock before the "
                                     "year 10000, found " +
                                     l.args[0];
                          if (finish_requests) host.finish_work(kRequestsWaitMs);
                          if (host.running()) host.advance(*ms);
                          return std::nullopt;
                      });
    }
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
