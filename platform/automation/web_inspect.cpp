// The C side of window.respirello (platform/automation/web_inspect.js): each call answers with
// JSON text in a buffer of its own, which the page copies at once.
#include "platform/automation/web_inspect.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "platform/automation/driver.h"
#include "platform/core/json_bounds.h"
#include "platform/core/script_hooks.h"
#include "platform/notify/local_notification.h"

extern "C" void respirello_inspect_install();

namespace platform {

namespace {

Host* g_host = nullptr;            // the page has one host
std::unique_ptr<Driver> g_driver;  // its dump is the driver's own
std::string g_reply;               // the last answer, until the page has read it

const char* reply(const nlohmann::json& value) {
    g_reply = dump_json(value);
    return g_reply.c_str();
}

}  // namespace

void inspect_from_page(Host& host) {
    g_host = &host;
    g_driver = std::make_unique<Driver>(host);
    respirello_inspect_install();
}

}  // namespace platform

using platform::g_driver;
using platform::g_host;

// The display tree; null while no launch runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* respirello_inspect_dump() {
    return platform::reply(g_driver ? g_driver->dump() : nlohmann::json(nullptr));
}

// {"known":false} for a name the app keeps no value by, else {"known":true,"value":V}: the page
// tells an unknown name from a value that is null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* respirello_inspect_state(const char* name) {
    nlohmann::json out{{"known", false}};
    if (g_host && g_host->running()) {
        const platform::ScriptHooks& hooks = g_host->app();
        if (auto value = hooks.state(name)) out = {{"known", true}, {"value", *value}};
    }
    return platform::reply(out);
}

// The display's metrics: its pixels, the content area's size and where content lies on them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* respirello_inspect_metrics() {
    if (!g_host || !g_host->running()) return platform::reply(nullptr);
    const auto& m = g_host->runtime().display.metrics();
    return platform::reply({{"pixel_width", m.pixel_width},
                            {"pixel_height", m.pixel_height},
                            {"content_width", m.content_width},
                            {"content_height", m.content_height},
                            {"scale_x", m.scale_x},
                            {"scale_y", m.scale_y},
                            {"origin_px_x", m.origin_px_x},
                            {"origin_px_y", m.origin_px_y}});
}

// The device's notifications as the driver's notifications command sees them: the badge (null for
// none), the pending ones in due order and the delivered ones, each as stored.
extern "C" EMSCRIPTEN_KEEPALIVE const char* respirello_inspect_notifications() {
    if (!g_host) return platform::reply(nullptr);
    const auto& center = g_host->notifications();
    nlohmann::json out{{"badge", center.badge() ? nlohmann::json(*center.badge()) : nullptr},
                       {"pending", nlohmann::json::array()},
                       {"delivered", nlohmann::json::array()}};
    for (const auto& n : center.pending())
        out["pending"].push_back(nlohmann::json::parse(platform::dump_json(to_json(n))));
    for (const auto& d : center.delivered())
        out["delivered"].push_back(
            nlohmann::json::parse(platform::dump_json(to_json(d.notification))));
    return platform::reply(out);
}
