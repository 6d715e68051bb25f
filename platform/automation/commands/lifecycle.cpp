// Lifecycle commands: the virtual clock (with or without the network's replies first), new
// launches, the end of the launch.
#include "platform/automation/arguments.h"
#include "platform/automation/commands/families.h"

namespace platform {

namespace {

// The longest a wait or a closed app may move the clock at once: a year and a day.
constexpr int64_t kLongestWaitMs = 366LL * 24 * 60 * 60 * 1000;
// wait-idle gives up after this long of virtual time.
constexpr int64_t kLongestIdleWaitMs = 10'000;
// How long, in real time, a wait lets the requests in flight come to an end first.
constexpr int64_t kRequestsWaitMs = 10'000;

}  // namespace

void add_lifecycle_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    // wait lets every request in flight finish first (real time, at most 10 s); advance does not,
    // so a reply can be made to come after the screen that asked for it was left.
    for (bool finish_requests : {true, false}) {
        d.add_command(
            finish_requests ? "wait" : "advance", 1,
            [&host, finish_requests](const ScriptLine& l) -> Result {
                Args a(l);
                auto ms = a.integer(0, 0, kLongestWaitMs, "a time in ms");
                if (!a.ok()) return a.status();
                if (!host.can_advance(ms))
                    return Error("a wait that keeps the clock before the year 10000, found " +
                                 l.args[0]);
                if (finish_requests) host.finish_work(kRequestsWaitMs);
                if (host.running()) host.advance(ms);
                return {};
            });
    }
    d.add_command("wait-idle", 0, [&host](const ScriptLine&) -> Result {
        // Frame by frame until nothing moves and no timer is due within the next frame.
        const int64_t start = host.clock().now_ms();
        for (;;) {
            auto& rt = host.runtime();
            const char* busy = nullptr;
            auto next = rt.loop.next_deadline();
            if (rt.scenes.transitioning())
                busy = "a transition running";
            else if (rt.loop.animating())
                busy = "an animation running";
            else if (next && *next <= host.clock().now_ms() + EventLoop::kFrameMs)
                busy = "a timer due within the next frame";
            if (!busy) return {};
            if (host.clock().now_ms() - start >= kLongestIdleWaitMs)
                return Error("the app idle within " + std::to_string(kLongestIdleWaitMs) +
                             " ms, found " + busy);
            host.advance(EventLoop::kFrameMs);
            if (!host.running()) return Error("the app idle, found it closed");
        }
    });
    d.add_command("restart", 0, 1, [&host](const ScriptLine& l) -> Result {
        // With a duration, the app stays closed that long first.
        int64_t closed_ms = 0;
        if (!l.args.empty()) {
            Args a(l);
            closed_ms = a.integer(0, 0, kLongestWaitMs, "a closed time in ms");
            if (!a.ok()) return a.status();
        }
        if (!host.restart(closed_ms))
            return Error("a closed time that keeps the clock before the year 10000, found " +
                         l.args[0]);
        return {};
    });
    // As --open does: the named screen is shown as a screen's handler would ask, after a script has
    // set the state it needs (set-state sigla_regione "LOM", then show manuale).
    d.add_command("show", 1, [&host](const ScriptLine& l) -> Result {
        if (!host.runtime().scenes.available(l.args[0]))
            return Error("the name of a screen that can be shown, found " + l.args[0]);
        host.runtime().scenes.show(l.args[0]);
        host.settle();
        return {};
    });
    d.add_command("quit", 0, [&d](const ScriptLine&) -> Result {
        d.request_quit();
        return {};
    });
}

}  // namespace platform
