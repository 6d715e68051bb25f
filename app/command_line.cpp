/*
 * Turns the program's arguments into Options, then Options into the host's settings for a run.
 * parse_command_line looks names up in two tables and stores the values as raw text. host_options
 * passes that text through small checkers, which hand back a usable value or an Error whose line
 * travels up unchanged. The time zone comes first because --now is read as local time, and the
 * HostOptions are filled once the earlier checks have passed, with the HTTP time-outs written into
 * them last.
 */
#include "app/command_line.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/respirello.h"
#include "platform/core/clock.h"
#include "platform/geo/map_data.h"

namespace app {

using platform::Error;
using platform::Result;
using platform::Status;

const char* const kUsage =
    "usage: respirello [--headless] [--script FILE] [--device NAME | --screen WxH --model NAME]\n"
    "                  [--data-dir DIR] [--now YYYY-MM-DDTHH:MM:SS] [--settings FILE]\n"
    "                  [--open SCREEN] [--resources DIR] [--tz ZONE] [--stats] [--list-devices]\n"
    "                  [--http-timeouts CONNECT_MS,IDLE_MS[,TOTAL_MS]]\n"
    "                  [--position LAT,LON | --no-location]\n"
    "                  [--notifications ask|allow|deny]\n";

namespace {

// Ties a name to the bool it switches on through a pointer to member: a new switch needs a field
// and a table row, while the parser's loop stays as it is.
struct Flag {
    const char* name;
    bool Options::*member;
};
constexpr Flag kFlags[] = {
    {"--headless", &Options::headless},
    {"--list-devices", &Options::list_devices},
    {"--stats", &Options::stats},
    {"--no-location", &Options::no_location},
};

struct ValueOption {
    const char* name;
    std::string Options::*member;
};
// Values go in as typed, so an empty argument counts as not given where the checker tests for
// empty: --tz "" leaves the time zone alone.
constexpr ValueOption kValueOptions[] = {
    {"--device", &Options::device},
    {"--screen", &Options::screen},
    {"--model", &Options::model},
    {"--data-dir", &Options::data_dir},
    {"--now", &Options::now},
    {"--settings", &Options::settings},
    {"--script", &Options::script},
    {"--position", &Options::position},
    {"--open", &Options::open},
    {"--resources", &Options::resources},
    {"--notifications", &Options::notifications},
    {"--tz", &Options::tz},
    {"--http-timeouts", &Options::http_timeouts},
};

// A profile by name, or any screen by its pixels (WIDTHxHEIGHT) and model; --model names another
// model for a profile too.
Result<platform::DeviceProfile> chosen_device(const Options& o) {
    // --screen wins: when it is given, --device is neither used nor looked up.
    if (!o.screen.empty()) {
        int w = 0, h = 0;
        char tail = 0;
        // The trailing %c catches leftovers: 720x1280 converts two items and passes, 720x1280p
        // converts three and 720 just one, so both are refused.
        if (std::sscanf(o.screen.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0)
            return Error("--screen takes WIDTHxHEIGHT in pixels, e.g. 720x1280");
        return platform::DeviceProfile{"custom", o.model.empty() ? "Android" : o.model, w, h};
    }
    auto found = platform::find_device(o.device);
    if (!found) return Error("no device named " + o.device + " (see --list-devices)");
    if (!o.model.empty()) found->model = o.model;
    return *found;
}

Result<std::filesystem::path> data_folder(const Options& o) {
    if (!o.data_dir.empty()) return std::filesystem::path(o.data_dir);
    if (auto pref = platform::default_data_dir()) return *pref;
    return Error("no per-user folder for the app's data; pass --data-dir DIR");
}

// The clock's start, in milliseconds; nothing when --now leaves it to the machine's time.
Result<std::optional<int64_t>> start_ms(const Options& o) {
    // Success holding an empty optional means no start was asked for, which the caller must keep
    // apart from an Error.
    if (o.now.empty()) return std::optional<int64_t>();
    auto start = platform::parse_local_iso(o.now);
    if (!start)
        return Error(
            "--now takes a local time the clock shows, as YYYY-MM-DDTHH:MM:SS (a day of the "
            "calendar, not a time skipped as the clocks go forward)");
    // The parsed time counts seconds, so 90 becomes 90000.
    return std::optional<int64_t>(*start * 1000);
}

Result<platform::NotificationAnswer> notification_answer(const Options& o) {
    // A person at the window is asked as on a phone; a headless run is allowed unless told.
    const std::string& answer =
        o.notifications.empty() ? (o.headless ? "allow" : "ask") : o.notifications;
    if (answer == "ask") return platform::NotificationAnswer::Ask;
    if (answer == "allow") return platform::NotificationAnswer::Allow;
    if (answer == "deny") return platform::NotificationAnswer::Deny;
    return Error("--notifications takes ask, allow or deny");
}

// The device's position; nothing with --no-location.
Result<std::optional<platform::geo::LatLon>> position(const Options& o) {
    // Checked first, since --no-location would otherwise win and the given position be dropped
    // without a word.
    if (o.no_location && !o.position.empty())
        return Error("--position and --no-location exclude each other");
    if (o.no_location) return std::optional<platform::geo::LatLon>();
    // The device is in Milan, Piazza del Duomo, unless told otherwise.
    if (o.position.empty()) return std::optional(platform::geo::LatLon{45.4642, 9.1900});
    auto given = platform::geo::parse_lat_lon(o.position);
    if (!given) return Error("--position takes LAT,LON in degrees, e.g. 45.4642,9.19");
    return given;
}

// CONNECT_MS,IDLE_MS and, optionally, TOTAL_MS: without it the platform's total stays.
Status set_http_timeouts(const std::string& text, platform::HttpLimits& limits) {
    std::vector<long long> ms;
    bool valid = true;
    for (size_t from = 0; valid;) {
        const size_t comma = text.find(',', from);
        // For the last field comma is npos, and the huge length that results makes substr stop at
        // the end of the text.
        const std::string field = text.substr(from, comma - from);
        long long value = 0;
        char tail = 0;
        // Exactly one conversion means a bare number: 5000ms converts two, and the empty field
        // after the comma in "5000," converts none, so both are invalid.
        valid = std::sscanf(field.c_str(), "%lld%c", &value, &tail) == 1 && value > 0 &&
                value <= 600'000;
        ms.push_back(value);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (!valid || ms.size() < 2 || ms.size() > 3)
        return Error("--http-timeouts takes CONNECT_MS,IDLE_MS[,TOTAL_MS] (1 to 600000)");
    // The limits are touched after the whole text has passed, so a refusal leaves them as they
    // were.
    limits.connect_timeout_ms = ms[0];
    limits.idle_timeout_ms = ms[1];
    if (ms.size() == 3) limits.total_timeout_ms = ms[2];
    return {};
}

}  // namespace

Result<Options> parse_command_line(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // An unknown option earlier in the list has already been refused by now, so --foo
            // --help is an error, not the usage.
            o.help = true;
            return o;
        }
        bool known = false;
        for (const auto& flag : kFlags)
            if (a == flag.name) {
                o.*flag.member = true;
                known = true;
            }
        for (const auto& option : kValueOptions)
            if (a == option.name) {
                if (i + 1 >= args.size()) return Error(a + " needs a value");
                // Stepping i past the value keeps the outer loop from reading it as an option:
                // --tz --stats stores --stats as the zone and leaves statistics off. A repeated
                // option keeps its last value.
                o.*option.member = args[++i];
                known = true;
            }
        if (!known) return Error("unknown option " + a);
    }
    return o;
}

std::string device_table() {
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line, "%-18s %-16s %s\n", "device", "model", "pixels");
    out += line;
    for (const auto& d : platform::device_profiles()) {
        // The widths must match the header's for the columns to line up; a longer name is not cut
        // to its column but pushes the rest right.
        std::snprintf(line, sizeof line, "%-18s %-16s %dx%d\n", d.name.c_str(), d.model.c_str(),
                      d.pixel_width, d.pixel_height);
        out += line;
    }
    return out;
}

Result<platform::HostOptions> host_options(const Options& o) {
    if (!o.tz.empty() && !platform::set_time_zone(o.tz))
        return Error("--tz takes a zone of the system's time zone database, e.g. Europe/Rome");
    auto device = chosen_device(o);
    if (!device) return Error(device.error());
    // The settings file and the geo data hang off this folder: --resources res reads
    // res/settings.json, unless --settings names another file, and res/geo.
    const std::filesystem::path resources =
        o.resources.empty() ? platform::executable_dir() : std::filesystem::path(o.resources);
    auto data_dir = data_folder(o);
    if (!data_dir) return Error(data_dir.error());
    const std::filesystem::path settings_file =
        o.settings.empty() ? resources / "settings.json" : std::filesystem::path(o.settings);
    auto settings = platform::Settings::load(settings_file, setting_rules());
    if (!settings) return Error(settings.error());
    auto start = start_ms(o);
    if (!start) return Error(start.error());
    auto answer = notification_answer(o);
    if (!answer) return Error(answer.error());
    auto where = position(o);
    if (!where) return Error(where.error());

    platform::HostOptions h;
    h.device = *device;
    h.folders = platform::make_folders(resources, *data_dir);
    h.settings = std::move(*settings);
    h.headless = o.headless;
    h.start_ms = *start;
    // Both are needed: a headless run without a script, or a script in the window, does not get
    // the virtual clock.
    h.virtual_clock = o.headless && !o.script.empty();
    h.app_name = "Respirello";
    h.record_frame_times = o.stats;
    h.notification_answer = *answer;
    h.boundaries = {resources / "geo/italy-provinces.geojson", "Italia", "IT",
                    resources / "geo/italy-territory.geojson"};
    // With neither position option given this still holds the default point in Milan, even though
    // own_position is then set.
    h.position = *where;
    // Neither given: a device that can find its position (a browser) finds it.
    h.own_position = o.position.empty() && !o.no_location;
    if (!o.http_timeouts.empty()) {
        if (auto set = set_http_timeouts(o.http_timeouts, h.http_limits); !set)
            return Error(set.error());
    }
    // The map views' land and places come from the same resources as the boundaries.
    platform::geo::set_map_data_folder(resources / "geo");
    return h;
}

std::string backend_refusal(bool headless, const std::string& why, const std::string& program) {
    // The hint below suggests a headless run, which is no help to one that is headless already.
    if (headless) return "cannot start the headless backend: " + why;
    return "cannot open the simulator window (" + why +
           "); run headless with --headless --script FILE, or under a virtual display: xvfb-run "
           "-a " +
           program;
}

}  // namespace app
