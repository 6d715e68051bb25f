// One launch of an app: everything a phone OS and a 2D engine give it, in one place. A screen gets
// what it needs from here; nothing in it knows which backend draws the frames.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/event_loop.h"
#include "platform/core/folders.h"
#include "platform/core/script_hooks.h"
#include "platform/core/settings.h"
#include "platform/device/device_profile.h"
#include "platform/display/display.h"
#include "platform/display/stage.h"
#include "platform/geo/position_services.h"
#include "platform/net/http_client.h"
#include "platform/notify/local_notifications.h"
#include "platform/notify/notification_banner.h"
#include "platform/notify/push_client.h"
#include "platform/scene/scene_manager.h"
#include "platform/widget/alert.h"
#include "platform/widget/radio_kit.h"

namespace platform {

class Audio;
class Clock;
class Console;

enum class SystemEvent { ApplicationStart, ApplicationExit, ApplicationSuspend, ApplicationResume };

class Runtime {
  public:
    Runtime(const Clock& clock, Console& console, Audio& audio, TextMeasurer& measurer,
            const DeviceProfile& device, const DisplayMetrics& metrics, Folders folders,
            Settings settings, NotificationCenter& notification_center, geo::GeoDevice& geo_device,
            HttpLimits http_limits = {});

    const Clock& clock;
    Console& console;
    Audio& audio;
    const DeviceProfile device;
    const Folders folders;
    const Settings settings;
    EventLoop loop;
    HttpClient http;  // after the loop: its requests are cancelled before the loop goes
    // The device's position and the reverse geocoder; map views ask through it.
    geo::PositionServices position;
    Stage stage;
    Display display;
    SceneManager scenes;
    Alerts alerts;
    // The radio-button kit; the app loads it with its theme and scale at start.
    RadioKit radios;
    PushClient push;
    NotificationBanner banner;
    LocalNotifications notifications;

    // System events (the application-exit event among them) go to these listeners.
    void on_system_event(std::function<void(SystemEvent)> listener);
    void raise(SystemEvent event);

    void hide_status_bar() { status_bar_hidden_ = true; }
    bool status_bar_hidden() const { return status_bar_hidden_; }
    void set_background(Color c) { background_ = c; }
    Color background() const { return background_; }

    // Where a notification's sound file lies, relative to the resources; nothing when it is not
    // a plain file name there.
    std::optional<std::string> notification_sound(const std::string& name) const;

    // A finger at device pixels, as the backends report it.
    void touch_pixels(TouchPhase phase, float px, float py);

  private:
    std::vector<std::function<void(SystemEvent)>> system_listeners_;
    bool status_bar_hidden_ = false;
    Color background_{0, 0, 0, 255};
};

// What the host needs of an app: its start, and the hooks a script reaches it through.
class Application : public ScriptHooks {
  public:
    virtual void start() = 0;
};

using ApplicationFactory = std::function<std::unique_ptr<Application>(Runtime&)>;

}  // namespace platform
