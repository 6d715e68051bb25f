// respirello: the simulator window, or a headless run (scripted, on a virtual clock, or idle on
// the real one).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/privacy_gate.h"
#include "app/push_samples.h"
#include "app/respirello.h"
#include "appkit/screen_ids.h"
#include "platform/automation/driver.h"
#include "platform/core/clock.h"
#include "platform/geo/map_data.h"
#include "platform/host.h"
#include "simulator/shortcuts.h"

namespace {

struct Options {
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

const char* kUsage =
    "usage: respirello [--headless] [--script FILE] [--device NAME | --screen WxH --model NAME]\n"
    "                  [--data-dir DIR] [--now YYYY-MM-DDTHH:MM:SS] [--settings FILE]\n"
    "                  [--open SCREEN] [--resources DIR] [--tz ZONE] [--stats] [--list-devices]\n"
    "                  [--http-timeouts CONNECT_MS,IDLE_MS[,TOTAL_MS]]\n"
    "                  [--position LAT,LON | --no-location]\n"
    "                  [--notifications ask|allow|deny]\n";

bool parse(int argc, char** argv, Options& o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--list-devices")
            o.list_devices = true;
        else if (a == "--stats")
            o.stats = true;
        else if (a == "--device") {
            if (!value(o.device)) return false;
        } else if (a == "--screen") {
            if (!value(o.screen)) return false;
        } else if (a == "--model") {
            if (!value(o.model)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.data_dir)) return false;
        } else if (a == "--now") {
            if (!value(o.now)) return false;
        } else if (a == "--settings") {
            if (!value(o.settings)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--position") {
            if (!value(o.position)) return false;
        } else if (a == "--no-location") {
            o.no_location = true;
        } else if (a == "--open") {
            if (!value(o.open)) return false;
        } else if (a == "--resources") {
            if (!value(o.resources)) return false;
        } else if (a == "--notifications") {
            if (!value(o.notifications)) return false;
        } else if (a == "--tz") {
            if (!value(o.tz)) return false;
        } else if (a == "--http-timeouts") {
            if (!value(o.http_timeouts)) return false;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else {
            *error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long context_switches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parse(argc, argv, o, &error)) {
        std::cerr << "respirello: " << error << "\n" << kUsage;
        return 2;
    }
    if (o.list_devices) {
        std::printf("%-18s %-16s %s\n", "device", "model", "pixels");
        for (const auto& d : platform::device_profiles())
            std::printf("%-18s %-16s %dx%d\n", d.name.c_str(), d.model.c_str(), d.pixel_width,
                        d.pixel_height);
        return 0;
    }

    if (!o.tz.empty()) {
        // The zone is set before anything reads local time, --now included.
        if (!platform::set_time_zone(o.tz)) {
            std::cerr << "respirello: --tz takes a zone of the system's time zone database, e.g. "
                         "Europe/Rome\n";
            return 2;
        }
    }

    platform::DeviceProfile device;
    if (!o.screen.empty()) {
        int w = 0, h = 0;
        char tail = 0;
        if (std::sscanf(o.screen.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0) {
            std::cerr << "respirello: --screen takes WIDTHxHEIGHT in pixels, e.g. 720x1280\n";
            return 2;
        }
        device = {"custom", o.model.empty() ? "Android" : o.model, w, h};
    } else if (auto found = platform::find_device(o.device)) {
        device = *found;
        if (!o.model.empty()) device.model = o.model;
    } else {
        std::cerr << "respirello: no device named " << o.device << " (see --list-devices)\n";
        return 2;
    }

    std::filesystem::path resources =
        o.resources.empty() ? platform::executable_dir() : std::filesystem::path(o.resources);
    std::filesystem::path data_dir;
    if (!o.data_dir.empty()) {
        data_dir = o.data_dir;
    } else if (auto pref = platform::default_data_dir()) {
        data_dir = *pref;
    } else {
        std::cerr << "respirello: no per-user folder for the app's data; pass --data-dir DIR\n";
        return 2;
    }

    std::filesystem::path settings_file =
        o.settings.empty() ? resources / "settings.json" : std::filesystem::path(o.settings);
    auto settings = platform::Settings::load(settings_file, app::setting_rules());
    if (!settings) {
        std::cerr << "respirello: " << settings.error() << "\n";
        return 2;
    }

    platform::HostOptions host_options;
    host_options.device = device;
    host_options.folders = platform::make_folders(resources, data_dir);
    host_options.settings = *settings;
    host_options.headless = o.headless;
    if (!o.now.empty()) {
        auto start = platform::parse_local_iso(o.now);
        if (start) host_options.start_ms = *start * 1000;
        if (!start) {
            std::cerr << "respirello: --now takes a local time the clock shows, as "
                         "YYYY-MM-DDTHH:MM:SS (a day of the calendar, not a time skipped as the "
                         "clocks go forward)\n";
            return 2;
        }
    }
    host_options.virtual_clock = o.headless && !o.script.empty();
    host_options.app_name = "Respirello";
    host_options.record_frame_times = o.stats;
    // A person at the window is asked as on a phone; a headless run is allowed unless told.
    if (o.notifications.empty()) o.notifications = o.headless ? "allow" : "ask";
    if (o.notifications == "ask") {
        host_options.notification_answer = platform::NotificationAnswer::ask;
    } else if (o.notifications == "allow") {
        host_options.notification_answer = platform::NotificationAnswer::allow;
    } else if (o.notifications == "deny") {
        host_options.notification_answer = platform::NotificationAnswer::deny;
    } else {
        std::cerr << "respirello: --notifications takes ask, allow or deny\n";
        return 2;
    }
    host_options.boundaries = {resources / "geo/italy-provinces.geojson", "Italia", "IT",
                               resources / "geo/italy-territory.geojson"};
    // The map views' land and places come from the same resources as the boundaries.
    platform::geo::set_map_data_folder(resources / "geo");
    if (o.no_location && !o.position.empty()) {
        std::cerr << "respirello: --position and --no-location exclude each other\n";
        return 2;
    }
    if (!o.no_location) {
        // The device is in Milan, Piazza del Duomo, unless told otherwise.
        host_options.position = platform::geo::LatLon{45.4642, 9.1900};
        if (!o.position.empty()) {
            host_options.position = platform::geo::parse_lat_lon(o.position);
            if (!host_options.position) {
                std::cerr << "respirello: --position takes LAT,LON in degrees, e.g. 45.4642,9.19\n";
                return 2;
            }
        }
    }
    if (!o.http_timeouts.empty()) {
        // CONNECT_MS,IDLE_MS and, optionally, TOTAL_MS: without it the platform's total stays.
        std::vector<long long> ms;
        bool valid = true;
        for (size_t from = 0; valid;) {
            const size_t comma = o.http_timeouts.find(',', from);
            const std::string field = o.http_timeouts.substr(from, comma - from);
            long long value = 0;
            char tail = 0;
            valid = std::sscanf(field.c_str(), "%lld%c", &value, &tail) == 1 && value > 0 &&
                    value <= 600'000;
            ms.push_back(value);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        if (!valid || ms.size() < 2 || ms.size() > 3) {
            std::cerr << "respirello: --http-timeouts takes CONNECT_MS,IDLE_MS[,TOTAL_MS] (1 to "
                         "600000)\n";
            return 2;
        }
        host_options.http_limits.connect_timeout_ms = ms[0];
        host_options.http_limits.idle_timeout_ms = ms[1];
        if (ms.size() == 3) host_options.http_limits.total_timeout_ms = ms[2];
    }

    // The script is the last option checked, and like the others before anything is opened or
    // created: a script that cannot be run leaves the device's storage as it found it.
    std::optional<std::string> script_text;
    if (!o.script.empty()) {
        auto read = platform::Driver::read_script(o.script);
        if (!read) {
            std::cerr << read.error() << "\n";
            return 1;
        }
        script_text = std::move(*read);
    }

    auto backend = o.headless ? platform::make_headless_backend(device)
                              : platform::make_window_backend(device);
    error = backend.error();
    if (!o.headless) {
        if (!backend) {
            std::cerr << "respirello: cannot open the simulator window (" << error
                      << "); run headless with --headless --script FILE, or under a virtual "
                         "display: xvfb-run -a "
                      << argv[0] << "\n";
            return 3;
        }
    }
    if (!backend) {
        std::cerr << "respirello: cannot start the headless backend: " << error << "\n";
        return 3;
    }

    platform::Host host(std::move(host_options), std::move(*backend), [](platform::Runtime& rt) {
        return std::make_unique<app::Respirello>(rt);
    });
    simulator::Shortcuts shortcuts(app::push_samples());
    // No tab leads to the pollen flow: the simulator opens it with a key of its own.
    shortcuts.set_open_screen(appkit::screen::kScelta);
    host.set_key_handler([shortcuts = std::move(shortcuts)](
                             platform::Host& h, const platform::InputEvent& ev) mutable {
        shortcuts.handle(h, ev);
    });
    // Without its fonts no text shows, the alerts included, and without its pictures the notice
    // could be accepted unread: such an installation is not started.
    if (auto fault = host.installation_fault(app::PrivacyGate::pictures())) {
        std::cerr << "respirello: " << *fault << "\n";
        return 2;
    }
    host.launch();
    if (!o.open.empty() && host.running()) {
        host.runtime().scenes.show(o.open);
        host.settle();
    }

    int rc = 0;
    if (!o.script.empty()) {
        platform::Driver driver(host);
        rc = driver.run_file(o.script, *script_text);
    } else {
        long switches_before = context_switches();
        auto idle_start = host.clock().now_ms();
        auto frames_before = host.stats().frames;
        host.run_interactive();
        if (o.stats) {
            double seconds = static_cast<double>(host.clock().now_ms() - idle_start) / 1000.0;
            std::fprintf(stderr, "run-seconds=%.2f frames-after-start=%llu context-switches=%ld\n",
                         seconds,
                         static_cast<unsigned long long>(host.stats().frames - frames_before),
                         context_switches() - switches_before);
        }
    }
    if (o.stats) {
        const auto& s = host.stats();
        auto times = s.frame_us;
        std::sort(times.begin(), times.end());
        // The frame time below which the given share of the frames fall, in per cent.
        auto pick = [&](size_t percent) {
            return times.empty()
                       ? 0LL
                       : static_cast<long long>(
                             times[std::min(times.size() - 1, times.size() * percent / 100)]);
        };
        std::fprintf(stderr,
                     "first-frame-us=%lld frames=%llu wakeups=%llu peak-rss-kb=%ld "
                     "frame-us-p50=%lld frame-us-p99=%lld measured-frames=%zu\n",
                     static_cast<long long>(s.first_frame_us),
                     static_cast<unsigned long long>(s.frames),
                     static_cast<unsigned long long>(s.wakeups), peak_rss_kb(), pick(50), pick(99),
                     times.size());
    }
    return rc;
}
