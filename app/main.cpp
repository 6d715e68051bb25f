// respirello: the simulator window, or a headless run (scripted, on a virtual clock, or idle on
// the real one).
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/privacy_gate.h"
#include "app/push_samples.h"
#include "app/respirello.h"
#include "app/run_figures.h"
#include "appkit/screen_ids.h"
#include "platform/automation/driver.h"
#ifdef __EMSCRIPTEN__
#include "platform/automation/web_inspect.h"
#endif
#include "platform/host.h"
#include "simulator/shortcuts.h"

namespace {

// The line after the program's name on standard error, and the status to exit with.
int refuse(const std::string& line, int status) {
    std::cerr << "respirello: " << line << "\n";
    return status;
}

// The simulator's keys; no tab leads to the pollen flow, so one of them opens it.
void add_simulator_keys(platform::Host& host) {
    simulator::Shortcuts shortcuts(app::push_samples());
    shortcuts.set_open_screen(appkit::screen::kScelta);
    host.set_key_handler([shortcuts = std::move(shortcuts)](
                             platform::Host& h, const platform::InputEvent& ev) mutable {
        shortcuts.handle(h, ev);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = app::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "respirello: " << options.error() << "\n" << app::kUsage;
        return 2;
    }
    if (options->help || options->list_devices) {
        std::cout << (options->help ? app::kUsage : app::device_table());
        return 0;
    }
    auto host_options = app::host_options(*options);
    if (!host_options) return refuse(host_options.error(), 2);
    // The script is the last thing checked, and like the options before anything is opened or
    // created: a script that cannot be run leaves the device's storage as it found it.
    std::optional<std::string> script;
    if (!options->script.empty()) {
        auto text = platform::Driver::read_script(options->script);
        if (!text) {
            std::cerr << text.error() << "\n";
            return 1;
        }
        script = std::move(*text);
    }
    auto backend = options->headless ? platform::make_headless_backend(host_options->device)
                                     : platform::make_window_backend(host_options->device);
    if (!backend)
        return refuse(app::backend_refusal(options->headless, backend.error(), argv[0]), 3);

    platform::Host host(std::move(*host_options), std::move(*backend), [](platform::Runtime& rt) {
        return std::make_unique<app::Respirello>(rt);
    });
    add_simulator_keys(host);
    // Without its fonts no text shows, the alerts included, and without its pictures the notice
    // could be accepted unread: such an installation is not started.
    if (auto fault = host.installation_fault(app::PrivacyGate::pictures()))
        return refuse(*fault, 2);
    host.launch();
    if (!options->open.empty() && host.running()) {
        host.runtime().scenes.show(options->open);
        host.settle();
    }
    int rc = 0;
    if (script) {
        platform::Driver driver(host);
        rc = driver.run_file(options->script, *script);
    } else {
#ifdef __EMSCRIPTEN__
        platform::inspect_from_page(host);
#endif
        app::run_for_a_person(host, options->stats);
    }
    if (options->stats) app::print_run_figures(host);
    return rc;
}
