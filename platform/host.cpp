#include "platform/host.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/backend/offscreen.h"
#include "platform/backend/sdl_input.h"

namespace platform {

namespace {

constexpr int64_t kLongestWaitMs = 60LL * 60 * 1000;

const auto kProcessStart = std::chrono::steady_clock::now();

int64_t since_start_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 kProcessStart)
        .count();
}

}  // namespace

Host::Host(HostOptions options, std::unique_ptr<Backend> backend, ApplicationFactory factory)
    : options_(std::move(options)),
      backend_(std::move(backend)),
      factory_(std::move(factory)),
      console_(options_.echo_console) {
#ifdef __GLIBC__
    // Pictures' pixels (a megabyte and more each) get pages of their own that go back to the
    // system when the picture is released. Left to itself, glibc raises that bound to the
    // largest block freed so far, and a screen's pictures then stay in the heap after it is left.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
    if (options_.virtual_clock) {
        auto vc = std::make_unique<VirtualClock>(options_.start_ms.value_or(RealClock().now_ms()));
        virtual_clock_ = vc.get();
        clock_ = std::move(vc);
    } else {
        auto rc = options_.start_ms ? std::make_unique<RealClock>(*options_.start_ms)
                                    : std::make_unique<RealClock>();
        real_clock_ = rc.get();
        clock_ = std::move(rc);
    }
    geo_device_ = std::make_unique<geo::GeoDevice>(options_.boundaries, options_.position);
    if (options_.own_position && backend_->windowed())
        geo_device_->set_locator(geo::make_device_locator());
    notification_center_ = std::make_unique<NotificationCenter>(
        console_, options_.folders.device / "notifications.json");
    if (backend_->windowed()) {
        std::string note;
        audio_ = make_mixer_audio(options_.folders.resources, &note);
        if (!note.empty()) console_.print("(simulator: " + note + ")");
        audio_->on_note = [this](const std::string& said) {
            console_.print("(simulator: " + said + ")");
        };
    } else {
        audio_ = std::make_unique<SilentAudio>();
    }
    const auto& d = options_.device;
    const auto config = display_config_for(d.model, d.pixel_width, d.pixel_height);
    asks_notification_permission_ = config.asks_notification_permission;
    metrics_ = compute_metrics(config, d.pixel_width, d.pixel_height);
    fonts_ = std::make_unique<Fonts>(options_.folders.resources,
                                     std::min(metrics_.scale_x, metrics_.scale_y));
    for (const auto& file : fonts_->missing())
        console_.print("(simulator: broken installation: the font " + file +
                       " is missing; the system's copy draws the texts)");
    painter_ = std::make_unique<SdlPainter>(backend_->renderer(), metrics_,
                                            options_.folders.resources, *fonts_);
    // The first frame's pictures come from decoded copies kept beside the resources, where those
    // last from one launch to the next.
    if (backend_->resource_files_last())
        painter_->keep_decoded_copies(options_.folders.resources / ".decoded");
    painter_->on_broken_picture = [this](const std::string& file, const std::string& why) {
        report_broken_picture(file, why);
    };
    if (backend_->windowed()) {
        text_overlay_ = make_text_overlay();
        system_notifications_ = make_system_notifications();
    }
    if (text_overlay_) {
        // Between the loop's turns, as the backend's own input comes.
        text_overlay_->on_input = [this](const InputEvent& ev) {
            if (runtime_) handle(ev);
        };
        text_overlay_->on_blur = [this] {
            if (runtime_) runtime_->stage.blur();
        };
    }
}

void Host::text_input_changed(const std::optional<Rect>& area) {
    backend_->set_text_input(area ? std::optional<SDL_Rect>(to_pixels(*area)) : std::nullopt);
    if (!text_overlay_) return;
    if (area)
        text_overlay_->show(to_pixels(*area), runtime_->stage.text_input_content(), metrics_);
    else
        text_overlay_->hide();
}

void Host::report_broken_picture(const std::string& file, const std::string& why) {
    // Once a run for each file: the grey box in its place says the rest.
    if (!broken_pictures_.insert(file).second) return;
    console_.print("(simulator: broken installation: the picture " + file + " cannot be read (" +
                   why + "))");
}

std::optional<std::string> Host::installation_fault(const std::vector<std::string>& pictures) {
    if (auto why = fonts_->fault()) return "broken installation: " + *why;
    for (const auto& picture : pictures)
        if (auto why = painter_->picture_fault(picture)) return "broken installation: " + *why;
    return std::nullopt;
}

Host::~Host() {
    if (app_) terminate();
    painter_.reset();
    fonts_.reset();
}

void Host::settle_notification_permission() {
    auto& center = *notification_center_;
    const auto system =
        system_notifications_ ? system_notifications_->permission() : SystemPermission::Unavailable;
    permission_plan_ = plan_permission(asks_notification_permission_, options_.notification_answer,
                                       center.permission(), system);
    if (permission_plan_.keep) center.set_permission(*permission_plan_.keep);
    // Until the user answers, nothing is shown; the answer is kept and never asked again.
    center.set_presentation_allowed(permission_plan_.presentation);
}

void Host::system_permission_answered(SystemPermission given) {
    auto keep = answer_kept(asks_notification_permission_, options_.notification_answer, given);
    if (!keep) return;
    notification_center_->set_permission(*keep);
    notification_center_->set_presentation_allowed(*keep);
}

void Host::present_by_system(const LocalNotification& n) {
    if (!system_notifications_ || !permission_plan_.system_shows ||
        !notification_center_->presentation_allowed() ||
        system_notifications_->permission() != SystemPermission::Granted)
        return;
    if (system_notifications_->show(options_.app_name, n.payload.alert))
        console_.print("(simulator: the browser shows it too: \"" + n.payload.alert + "\")");
}

void Host::ask_notification_permission() {
    auto answer = [this](bool allowed) {
        notification_center_->set_permission(allowed);
        notification_center_->set_presentation_allowed(allowed);
        // Allowed in the app's prompt, the device's own (a browser's) is asked next, while the
        // touch that answered still lets it ask; its answer is then the one kept.
        if (allowed && system_notifications_ &&
            system_notifications_->permission() == SystemPermission::NotAsked)
            system_notifications_->ask(
                [this](SystemPermission given) { system_permission_answered(given); });
    };
    runtime_->alerts.show(
        "\u201c" + options_.app_name + "\u201d vorrebbe inviarti delle notifiche",
        "Le notifiche possono includere avvisi, suoni e badge. Puoi configurarle in Impostazioni.",
        {{"Non consentire", [answer] { answer(false); }},
         {"Consenti", [answer] { answer(true); }}});
}

void Host::launch() {
    settle_notification_permission();
    // What fell due while the app was not running was shown by the device alone.
    notification_center_->deliver_due(clock_->now_seconds(), /*app_running=*/false);
    runtime_ = std::make_unique<Runtime>(*clock_, console_, *audio_, *fonts_, options_.device,
                                         metrics_, options_.folders, options_.settings,
                                         *notification_center_, *geo_device_, options_.http_limits);
    runtime_->banner.app_name = options_.app_name;
    runtime_->stage.on_text_input = [this](const std::optional<Rect>& area) {
        text_input_changed(area);
    };
    // What the phone does itself for a notification while the app is open, and the device's own
    // notifications after it.
    runtime_->notifications.present =
        [this, own = std::move(runtime_->notifications.present)](const LocalNotification& n) {
            if (own) own(n);
            present_by_system(n);
        };
    // The system's prompt stands over the app from its first frame.
    if (permission_plan_.app_prompt) ask_notification_permission();
    if (permission_plan_.ask_system && system_notifications_)
        system_notifications_->ask(
            [this](SystemPermission given) { system_permission_answered(given); });
    app_ = factory_(*runtime_);
    app_->start();
    settle();
}

void Host::terminate() {
    if (!runtime_) return;
    runtime_->raise(SystemEvent::ApplicationExit);
    app_.reset();
    requests_of_past_launches_ += runtime_->http.started();
    runtime_.reset();
    backend_->set_text_input(std::nullopt);
    if (text_overlay_) text_overlay_->hide();
}

SDL_Rect Host::to_pixels(const Rect& r) const {
    const float left = metrics_.origin_px_x + r.x * metrics_.scale_x;
    const float top = metrics_.origin_px_y + r.y * metrics_.scale_y;
    const float right = metrics_.origin_px_x + r.right() * metrics_.scale_x;
    const float bottom = metrics_.origin_px_y + r.bottom() * metrics_.scale_y;
    const int x = static_cast<int>(std::floor(left)), y = static_cast<int>(std::floor(top));
    return {x, y, static_cast<int>(std::ceil(right)) - x, static_cast<int>(std::ceil(bottom)) - y};
}

std::optional<Rect> Host::text_input_area() const {
    auto px = backend_->text_input();
    if (!px) return std::nullopt;
    return Rect{(static_cast<float>(px->x) - metrics_.origin_px_x) / metrics_.scale_x,
                (static_cast<float>(px->y) - metrics_.origin_px_y) / metrics_.scale_y,
                static_cast<float>(px->w) / metrics_.scale_x,
                static_cast<float>(px->h) / metrics_.scale_y};
}

void Host::quit() {
    terminate();
    quit_ = true;
}

bool Host::can_advance(int64_t ms) const {
    return ms >= 0 && ms <= kLatestSecond * 1000 + 999 - clock_->now_ms();
}

bool Host::restart(int64_t closed_ms) {
    if (!can_advance(closed_ms)) return false;
    terminate();
    // A new process reads the device's storage afresh: only what reached the file survives.
    notification_center_.reset();
    notification_center_ = std::make_unique<NotificationCenter>(
        console_, options_.folders.device / "notifications.json");
    if (virtual_clock_ && closed_ms > 0) virtual_clock_->advance(closed_ms);
    launch();
    return true;
}

bool Host::deliver_next_notification() {
    if (!runtime_) return false;
    auto due = notification_center_->next_due();
    if (!due) return false;
    const int64_t wait = std::max<int64_t>(0, *due * 1000 - clock_->now_ms());
    if (virtual_clock_) {
        advance(wait);
    } else {
        real_clock_->jump(wait);
        settle();
    }
    return true;
}

std::vector<std::string> Host::describe_notifications() const {
    std::vector<std::string> out;
    const auto& c = *notification_center_;
    auto badge = c.badge();
    out.push_back("badge " + (badge ? std::to_string(*badge) : std::string("none")) + ", " +
                  std::to_string(c.pending().size()) + " pending" +
                  (c.kept_in_memory() ? " (kept in memory only)" : ""));
    for (const auto& n : c.pending())
        out.push_back("  pending   " + format_local_stamp(n.due) + "  " + to_json(n).dump());
    const size_t shown = std::min<size_t>(c.delivered().size(), 10);
    for (size_t i = c.delivered().size() - shown; i < c.delivered().size(); ++i) {
        const auto& d = c.delivered()[i];
        out.push_back(std::string(d.while_closed ? "  delivered (app closed) " : "  delivered ") +
                      format_local_stamp(d.delivered_at) + "  " + to_json(d.notification).dump());
    }
    return out;
}

void Host::render() {
    if (!runtime_) return;
    const int64_t start = since_start_us();
    // Composed as the stage found it when it asked for this frame: the screen beneath a shown
    // overlay or alert is copied from a picture drawn once, while it stays as it is.
    painter_->frame(runtime_->stage.root(), runtime_->stage.composition());
    stats_.beneath_drawn = painter_->beneath_stats().drawn;
    stats_.beneath_copied = painter_->beneath_stats().copied;
    backend_->present();
    if (options_.record_frame_times) stats_.frame_us.push_back(since_start_us() - start);
    ++stats_.frames;
    if (stats_.first_frame_us < 0) stats_.first_frame_us = since_start_us();
}

void Host::settle() {
    if (!runtime_) return;
    // Run what is due now; a task may post more, so go round until nothing is left for now.
    for (int guard = 0; guard < 1000; ++guard) {
        auto next = runtime_->loop.next_deadline();
        if (!next || *next > clock_->now_ms()) break;
        if (!runtime_->loop.run_due()) break;
        if (!runtime_) return;
    }
    // What ran may have hidden the screen under the finger or put an alert in front of it.
    runtime_->stage.review_touch();
    // The device's icon shows the badge as the centre holds it.
    if (system_notifications_) system_notifications_->set_badge(notification_center_->badge());
    // A frame only when something drawn changed: the stage compares what it would draw now with
    // what it drew, so a handler that changed nothing on screen costs no frame.
    if (runtime_->stage.take_dirty()) render();
}

bool Host::advance(int64_t ms) {
    if (!virtual_clock_ || !can_advance(ms)) return false;
    const int64_t target = virtual_clock_->now_ms() + ms;
    settle();
    while (runtime_) {
        auto next = runtime_->loop.next_deadline();
        if (!next || *next > target) break;
        virtual_clock_->set(std::max(*next, virtual_clock_->now_ms()));
        // Each deadline reached is a wake-up the loop would have on the real clock.
        ++stats_.wakeups;
        runtime_->loop.run_due();
    }
    virtual_clock_->set(target);
    settle();
    return true;
}

int64_t Host::interactive_wait_ms() const {
    int64_t timeout = -1;
    // A reminder can be weeks away, beyond what an int of milliseconds holds; waking once an hour
    // and looking again costs nothing.
    if (auto next = runtime_->loop.next_deadline())
        timeout = std::clamp<int64_t>(*next - clock_->now_ms(), 0, kLongestWaitMs);
    if (auto real = runtime_->loop.real_wait_ms())
        timeout = timeout < 0 ? std::min(*real, kLongestWaitMs) : std::min(timeout, *real);
    return timeout;
}

void Host::run_interactive() {
    quit_ = false;
    // In a browser the loop is the page's: the backend runs one turn at a time from it.
    const bool taken_over = backend_->run_loop([this]() -> std::optional<int64_t> {
        if (quit_ || !runtime_) return std::nullopt;
        wait_once(0);
        if (quit_ || !runtime_) return std::nullopt;
        settle();
        if (quit_ || !runtime_) return std::nullopt;
        return interactive_wait_ms();
    });
    if (taken_over) return;
    while (!quit_ && runtime_) {
        wait_once(static_cast<int>(interactive_wait_ms()));
        settle();
    }
}

void Host::wait_once(int timeout_ms) {
    auto fds = runtime_->loop.poll_set();
    auto events = backend_->wait(timeout_ms, fds);
    ++stats_.wakeups;
    for (const auto& ev : events) {
        handle(ev);
        if (quit_ || !runtime_) return;
    }
    runtime_->loop.run_io(fds);
}

uint64_t Host::requests_started() const {
    return requests_of_past_launches_ + (runtime_ ? runtime_->http.started() : 0);
}

bool Host::finish_work(int64_t limit_ms) {
    const int64_t end = steady_now_ms() + std::max<int64_t>(0, limit_ms);
    while (runtime_ && !quit_) {
        settle();  // what is due now first: a failure posted to the loop ends its work there
        if (!runtime_ || runtime_->loop.in_flight() == 0) return true;
        const int64_t left = end - steady_now_ms();
        if (left <= 0) return false;
        int64_t timeout = left;
        if (auto real = runtime_->loop.real_wait_ms()) timeout = std::min(timeout, *real);
        wait_once(static_cast<int>(timeout));
    }
    return true;
}

void Host::handle(const InputEvent& ev) {
    auto& stage = runtime_->stage;
    switch (ev.kind) {
        case InputEvent::Kind::Quit:
            quit();
            break;
        case InputEvent::Kind::Touch:
            runtime_->touch_pixels(ev.phase, ev.px, ev.py);
            break;
        case InputEvent::Kind::Key:
            // The focused node has the key first; what it leaves goes to the shortcuts.
            if (!stage.key(key_event_of(ev)) && key_handler_) key_handler_(*this, ev);
            break;
        case InputEvent::Kind::Text:
            stage.text(TextEvent{ev.text});
            break;
        case InputEvent::Kind::Editing:
            stage.editing(EditingEvent{ev.text, ev.edit_start, ev.edit_length});
            break;
        case InputEvent::Kind::Redraw:
            stage.mark_dirty();
            break;
    }
}

Status Host::shot(const std::filesystem::path& file) {
    if (!runtime_) return Error("the app is not running");
    // The offscreen surface still says why through a text of its own.
    std::string why;
    auto offscreen = Offscreen::make(metrics_.pixel_width, metrics_.pixel_height, &why);
    if (!offscreen) return Error(why);
    {
        SdlPainter painter(offscreen->renderer(), metrics_, options_.folders.resources, *fonts_);
        painter.on_broken_picture = painter_->on_broken_picture;
        painter.frame(runtime_->stage.root());
    }
    offscreen->present();
    if (!offscreen->save_png(file, &why)) return Error(why);
    return {};
}

}  // namespace platform
