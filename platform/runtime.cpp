#include "platform/runtime.h"

namespace platform {

Runtime::Runtime(const Clock& clock_, Console& console_, Audio& audio_, TextMeasurer& measurer,
                 const DeviceProfile& device_, const DisplayMetrics& metrics, Folders folders_,
                 Settings settings_)
    : clock(clock_),
      console(console_),
      audio(audio_),
      device(device_),
      folders(std::move(folders_)),
      settings(std::move(settings_)),
      loop(clock_),
      display(metrics, measurer),
      scenes(stage, loop, metrics.content_width, metrics.content_height),
      alerts(display, stage.alerts()) {
    stage.input_blocked = [this] { return scenes.transitioning(); };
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
