#include "platform/runtime.h"

#include <filesystem>

#include "platform/audio/audio.h"
#include "platform/core/clock.h"
#include "platform/core/console.h"

namespace platform {

Runtime::Runtime(const Clock& launch_clock, Console& launch_console, Audio& launch_audio,
                 TextMeasurer& measurer, const DeviceProfile& launch_device,
                 const DisplayMetrics& metrics, Folders launch_folders, Settings launch_settings,
                 NotificationCenter& notification_center, geo::GeoDevice& geo_device,
                 HttpLimits http_limits)
    : clock(launch_clock),
      console(launch_console),
      audio(launch_audio),
      device(launch_device),
      folders(std::move(launch_folders)),
      settings(std::move(launch_settings)),
      loop(launch_clock),
      http(loop, http_limits),
      position(loop, geo_device),
      display(metrics, measurer),
      scenes(stage, loop, metrics.content_width, metrics.content_height),
      alerts(display, stage.alerts()),
      radios(display),
      banner(display, stage.system(), loop),
      notifications(notification_center, loop, launch_clock) {
    stage.input_blocked = [this] { return scenes.transitioning(); };
    push.on_refused = [this](const std::string& why) {
        console.print("(simulator: push message refused: " + why + ")");
    };
    // What the phone itself does for a notification that arrives while the app is open.
    notifications.present = [this](const LocalNotification& n) {
        // Not allowed by the user: delivered and handed to the app, but neither heard nor seen.
        if (!notifications.center().presentation_allowed()) return;
        if (auto sound = notification_sound(n.payload.sound)) audio.play(audio.load(*sound));
        banner.show(n.payload.alert);
        stage.mark_dirty();
    };
}

std::optional<std::string> Runtime::notification_sound(const std::string& name) const {
    // A bare file name among the resources, at their top or in assets/, as phones look for it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
    for (std::string relative : {name, "assets/" + name}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folders.resource(relative), ec)) return relative;
    }
    return std::nullopt;
}

void Runtime::on_system_event(std::function<void(SystemEvent)> listener) {
    system_listeners_.push_back(std::move(listener));
}

void Runtime::raise(SystemEvent event) {
    auto listeners = system_listeners_;
    for (auto& l : listeners) l(event);
}

void Runtime::touch_pixels(TouchPhase phase, float px, float py) {
    const auto& m = display.metrics();
    stage.touch(phase, (px - m.origin_px_x) / m.scale_x, (py - m.origin_px_y) / m.scale_y,
                clock.now_ms());
}

}  // namespace platform
