// respirello's command line: the options as given, and the host's options for the run they ask
// for once each is checked. A refusal is one line, said after the program's name ("respirello: ").
#pragma once

#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/host.h"

namespace app {

// The options as given: only their names are checked, and that each that takes a value has one.
struct Options {
    bool help = false;  // --help or -h: the usage, and nothing else
    bool headless = false;
    bool list_devices = false;
    bool stats = false;
    std::string device = "iphone5";
    std::string screen;  // WxH
    std::string model;
    std::string data_dir;
    std::string now;
    std::string settings;
    std::string script;
    std::string open;
    std::string position;
    bool no_location = false;
    std::string resources;
    std::string notifications;  // ask | allow | deny
    std::string tz;
    std::string http_timeouts;  // CONNECT_MS,IDLE_MS[,TOTAL_MS]
};

// What --help prints, and what follows the line refusing an option that is unknown or lacks its
// value.
extern const char* const kUsage;

// Reads the arguments after the program's name. Refuses an unknown option ("unknown option
// --x") and one whose value is missing ("--device needs a value"). --help (or -h) ends the
// reading: what follows it is not looked at.
platform::Result<Options> parse_command_line(const std::vector<std::string>& args);

// The device profiles, a header and one line each, as --list-devices prints them.
std::string device_table();

// The host's options for the run the options ask for. Each is checked in this order and the first
// refused one gives its line: the time zone, the device, the data folder, the settings, the start
// time, the notification answer, the position, the HTTP time-outs. On the way the process's time
// zone is set (before anything reads local time, --now included) and the map views are told where
// their data lies: both hold for the rest of the process.
platform::Result<platform::HostOptions> host_options(const Options& options);

// The line said when the backend cannot start; `program` (argv[0]) goes into the hint to run the
// window under a virtual display.
std::string backend_refusal(bool headless, const std::string& why, const std::string& program);

}  // namespace app
