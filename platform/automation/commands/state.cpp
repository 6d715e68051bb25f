// State commands: the app's named values (read, and set where a test may), and what a run leaves
// for a person (screenshots, the display tree, frame times, the memory in use).
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/automation/arguments.h"
#include "platform/automation/commands/families.h"
#include "platform/core/json_bounds.h"
#include "platform/core/script_hooks.h"

namespace platform {

namespace {

// What follows the line's first argument (a state's name): its JSON value as written.
std::string text_after_name(const ScriptLine& l) {
    std::string rest = l.rest;
    size_t name_end = rest.find_first_not_of(" \t");
    rest = name_end == std::string::npos ? "" : rest.substr(name_end);
    return rest.substr(std::min(rest.size(), l.args[0].size()));
}

// How many files the process holds open now (the entries of /proc/self/fd, less the one that
// reads them); -1 where /proc cannot tell.
long open_files() {
    std::error_code ec;
    long n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return ec || n == 0 ? -1 : n - 1;
}

// The process's resident memory now, from /proc/self/status: "rss-kb=N anon-kb=N file-kb=N"
// (the whole, the heap and other private memory, the mapped files: code and data of the
// libraries); empty where /proc cannot tell.
std::string resident_memory() {
    std::ifstream status("/proc/self/status");
    std::string line, out;
    for (const auto& [key, name] :
         {std::pair{"VmRSS:", "rss-kb="}, std::pair{"RssAnon:", "anon-kb="},
          std::pair{"RssFile:", "file-kb="}}) {
        status.clear();
        status.seekg(0);
        while (std::getline(status, line))
            if (line.rfind(key, 0) == 0) {
                if (!out.empty()) out += ' ';
                out += name;
                out += std::to_string(std::atol(line.c_str() + std::strlen(key)));
                break;
            }
    }
    return out;
}

// The app of the launch under way, as a script reaches it: its named values and its database.
ScriptHooks& hooks(Host& host) {
    return host.app();
}

}  // namespace

void add_state_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("expect-state", [&host](const ScriptLine& l) -> Result {
        if (l.args.empty()) return Error("a state name and a JSON value for expect-state");
        const std::string rest = text_after_name(l);
        auto want = parse_json(rest);
        if (!want) return Error(want.error() + " after " + l.args[0]);
        auto have = hooks(host).state(l.args[0]);
        if (!have) return Error("a state value named " + l.args[0] + ", found none");
        if (*have != *want)
            return Error(l.args[0] + " = " + dump_json(*want) + ", found " + dump_json(*have));
        return {};
    });
    d.add_command("sql", 1, [&host](const ScriptLine& l) -> Result {
        std::string error;
        if (!hooks(host).run_sql(l.args[0], &error))
            return Error("the statement to run, found " + error);
        host.settle();
        return {};
    });
    d.add_command("expect-sql", 2, [&host](const ScriptLine& l) -> Result {
        std::string error;
        auto rows = hooks(host).run_sql(l.args[0], &error);
        if (!rows) return Error("the query to run, found " + error);
        if (*rows != l.args[1])
            return Error("rows " + quote(l.args[1]) + ", found " + quote(*rows));
        return {};
    });
    d.add_command("set-state", [&host](const ScriptLine& l) -> Result {
        if (l.args.empty()) return Error("a state name and a JSON value for set-state");
        const std::string rest = text_after_name(l);
        auto value = parse_json(rest);
        if (!value) return Error(value.error() + " after " + l.args[0]);
        if (auto refused = hooks(host).set_state(l.args[0], *value)) return Error(*refused);
        host.settle();
        return {};
    });
    d.add_command("shot", 1, [&host](const ScriptLine& l) -> Result {
        if (auto shot = host.shot(l.args[0]); !shot)
            return Error("a screenshot in " + l.args[0] + ", " + shot.error());
        return {};
    });
    d.add_command("dump", 1, [&d](const ScriptLine& l) -> Result {
        std::ofstream out(l.args[0]);
        if (!out) return Error("a writable file " + l.args[0]);
        out << dump_json(d.dump(), 1) << "\n";
        return {};
    });
    d.add_command("memory", 0, [&host](const ScriptLine&) -> Result {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::cout << "memory " << resident_memory() << " peak-rss-kb=" << u.ru_maxrss
                  << " frames=" << host.stats().frames << " wakeups=" << host.stats().wakeups
                  << " open-files=" << open_files() << std::endl;
        return {};
    });
    d.add_command("reset-frame-times", 0, [&host](const ScriptLine&) -> Result {
        host.reset_frame_times();
        return {};
    });
}

}  // namespace platform
