// The host runs launches of an app on a backend: it owns the clock, the console, the audio and the
// painter across launches, builds a Runtime and the app for each launch, and drives the loop,
// either for a person (real clock, sleeping until something is due) or for a script (virtual clock,
// moved on command).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/backend/backend.h"
#include "platform/backend/fonts.h"
#include "platform/backend/sdl_painter.h"
#include "platform/backend/text_overlay.h"
#include "platform/core/clock.h"
#include "platform/core/console.h"
#include "platform/geo/position_services.h"
#include "platform/notify/notification_center.h"
#include "platform/notify/system_notifications.h"
#include "platform/runtime.h"

namespace platform {

struct HostOptions {
    DeviceProfile device;
    Folders folders;
    Settings settings;
    bool headless = true;
    std::optional<int64_t> start_ms;  // the clock's start; default the machine's time
    bool virtual_clock = false;       // moved only on command
    bool echo_console = true;
    std::string app_name;             // shown on notification banners
    bool record_frame_times = false;  // for measurements; a long run would otherwise pile them up
    geo::BoundaryData boundaries;     // what the reverse geocoder and the map views draw on
    std::optional<geo::LatLon> position;  // the device's position; nothing: no location
    // A window's device that finds its position by itself (a browser's geolocation) answers with
    // that instead of position; set when no position was given.
    bool own_position = false;
    HttpLimits http_limits;  // the platform's time-outs (tests shorten them)
    NotificationAnswer notification_answer = NotificationAnswer::Allow;
    // Where the colour emoji face is read from (tests point it elsewhere).
    std::filesystem::path emoji_font = kSystemEmojiFont;
};

struct HostStats {
    int64_t first_frame_us = -1;  // from process start
    uint64_t frames = 0;
    uint64_t wakeups = 0;           // of the loop; on a virtual clock, the deadlines it jumped to
    std::vector<int64_t> frame_us;  // how long each frame took to draw and present
    // The screen beneath an overlay or alert: how often it was drawn into its kept picture, and
    // how many frames copied that picture instead of drawing it.
    uint64_t beneath_drawn = 0, beneath_copied = 0;
};

class Host;

// What a key pressed at the simulator's keyboard does: the host has no shortcuts of its own.
using KeyHandler = std::function<void(Host&, const InputEvent&)>;

class Host {
  public:
    Host(HostOptions options, std::unique_ptr<Backend> backend, ApplicationFactory factory);
    ~Host();

    // Why the app cannot be shown at all: the fonts, or one of the given pictures (resource paths
    // such as "assets/informativa.jpg", in the display's variant), cannot be read. Nothing when
    // they all can.
    std::optional<std::string> installation_fault(const std::vector<std::string>& pictures);

    void launch();
    // The application-exit event, then the launch ends.
    void terminate();
    // A new launch on the same device, as a new process: the device's storage (the notification
    // file) is read afresh. The app stays closed for closed_ms of virtual time first, and what
    // falls due meanwhile is delivered while it is closed.
    // False, doing nothing, when closed_ms is negative or would take the clock past its last
    // instant (kLatestSecond).
    bool restart(int64_t closed_ms = 0);
    // Ends the launch and the interactive run.
    void quit();
    void set_key_handler(KeyHandler handler) { key_handler_ = std::move(handler); }
    bool running() const { return static_cast<bool>(app_); }

    // For a person: wait for input or the next deadline, until the app is closed. In a browser
    // the page's loop runs it a turn at a time, and this returns at once.
    void run_interactive();
    // For a script: run what is due now and draw a frame when something changed.
    void settle();
    // Moves the virtual clock on by ms, running everything that falls due on the way. Sockets are
    // not looked at: what comes from outside is taken in only by finish_work(). False, doing
    // nothing, when ms is negative or would take the clock past its last instant.
    bool advance(int64_t ms);
    // Whether the clock may move on by ms.
    bool can_advance(int64_t ms) const;
    // Waits in real time, taking in what the watched descriptors bring, until no work is in flight
    // (the loop holds none) or limit_ms has passed; false when work was still in flight then.
    bool finish_work(int64_t limit_ms);
    // HTTP requests started since the host's first launch.
    uint64_t requests_started() const;
    bool virtual_time() const { return virtual_clock_ != nullptr; }
    // Moves the clock to the next pending notification and delivers it; false when none is
    // pending.
    bool deliver_next_notification();

    NotificationCenter& notifications() { return *notification_center_; }
    // The device's position services; they outlive launches.
    geo::GeoDevice& geo() { return *geo_device_; }
    // The pending and delivered notifications and the badge, as lines for a person.
    std::vector<std::string> describe_notifications() const;

    // A screenshot of the frame at the device's pixels, as a PNG file.
    Status shot(const std::filesystem::path& file);
    // Input from the backend, as a window gives it: a finger, keys, text, a redraw.
    void input(const InputEvent& ev) { handle(ev); }
    // The area the backend was last asked to take text for (content units), if text input is on.
    std::optional<Rect> text_input_area() const;

    Runtime& runtime() { return *runtime_; }
    Application& app() { return *app_; }
    Console& console() { return console_; }
    Audio& audio() { return *audio_; }
    const Clock& clock() const { return *clock_; }
    const HostStats& stats() const { return stats_; }
    // Forgets the frame times so far, so a measurement covers only what follows.
    void reset_frame_times() { stats_.frame_us.clear(); }
    const HostOptions& options() const { return options_; }
    void render();

  private:
    // One sleep in the backend until input, a deadline or a ready descriptor, and what it brought.
    void wait_once(int timeout_ms);
    // How long an interactive run may sleep now (ms; negative: until input).
    int64_t interactive_wait_ms() const;
    void handle(const InputEvent& ev);
    // Passes text input on to the backend (and the device's box, where there is one).
    void text_input_changed(const std::optional<Rect>& area);
    SDL_Rect to_pixels(const Rect& r) const;
    void report_broken_picture(const std::string& file, const std::string& why);
    // Decides whether this launch shows notifications: on a device that asks, by the answer for
    // the run or the one kept, and not before the user has answered.
    void settle_notification_permission();
    // The system's prompt, over the app; the answer is kept with the device's notifications.
    void ask_notification_permission();
    // The device's own prompt (a browser's) was answered.
    void system_permission_answered(SystemPermission given);
    // A delivered notification shown by the device's own notifications too, where it grants them.
    void present_by_system(const LocalNotification& n);

    HostOptions options_;
    std::unique_ptr<Backend> backend_;
    ApplicationFactory factory_;
    std::unique_ptr<Clock> clock_;
    VirtualClock* virtual_clock_ = nullptr;
    RealClock* real_clock_ = nullptr;
    Console console_;
    std::unique_ptr<NotificationCenter> notification_center_;
    std::unique_ptr<geo::GeoDevice> geo_device_;
    std::unique_ptr<Audio> audio_;
    DisplayMetrics metrics_;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<SdlPainter> painter_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<Application> app_;
    // The device's own box over the field being typed into (a page's <input>); nothing on the
    // desktop, whose keyboard types into the field itself.
    std::unique_ptr<TextOverlay> text_overlay_;
    HostStats stats_;
    uint64_t requests_of_past_launches_ = 0;
    KeyHandler key_handler_;
    bool quit_ = false;
    std::set<std::string> broken_pictures_;      // said on the console already
    bool asks_notification_permission_ = false;  // the device's display configuration says so
    // The device's own notifications and badge (a browser's); nothing on the desktop.
    std::unique_ptr<SystemNotifications> system_notifications_;
    PermissionPlan permission_plan_;  // this launch's
};

}  // namespace platform
