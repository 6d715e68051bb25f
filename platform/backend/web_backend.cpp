// The web build's window: the page's canvas, drawn by SDL's software renderer (a headless browser
// has no GPU). The page (web/pre.js) sizes the canvas: filling the viewport with one pixel a
// screen pixel on a phone, or the device's own pixels in a frame on a desktop. The device's screen
// is the renderer's logical size, fitted into the canvas with bars where the shapes differ, as the
// desktop simulator fits it into its window; the page says when the canvas changes (a rotation, a
// resized window). Touches and the mouse are the finger (SdlFingers). The loop is the browser's:
// each turn of emscripten_set_main_loop takes SDL's events and the ready descriptors without
// waiting, runs what is due and draws. When nothing is due within a frame the loop pauses, with no
// frame and no wake-up, until SDL hears input (an event watch), the next deadline's time-out
// passes, or a reply or a failed storage sync calls Module.respirelloWake
// (platform/backend/web_loop.js).
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <poll.h>

#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/sdl_fingers.h"

extern "C" void respirello_web_loop_init();

namespace platform {

namespace {

// A deadline this near is met by the next animation frame.
constexpr int64_t kFrameMs = 16;

class WebBackend;
WebBackend* g_backend = nullptr;  // the page has one canvas

class WebBackend final : public Backend {
  public:
    WebBackend(SDL_Window* w, SDL_Renderer* r, const DeviceProfile& device)
        : window_(w),
          renderer_(r),
          pixel_width_(device.pixel_width),
          pixel_height_(device.pixel_height) {
        g_backend = this;
    }
    ~WebBackend() override {
        if (g_backend == this) g_backend = nullptr;
        SDL_DelEventWatch(&WebBackend::on_sdl_event, this);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
    }
    SDL_Renderer* renderer() override { return renderer_; }
    void present() override { SDL_RenderPresent(renderer_); }
    bool windowed() const override { return true; }
    bool resource_files_last() const override { return false; }
    void set_title(const std::string& t) override { SDL_SetWindowTitle(window_, t.c_str()); }

    void set_text_input(const std::optional<SDL_Rect>& area) override {
        text_input_ = area;
        if (area) {
            SDL_Rect r = *area;
            SDL_SetTextInputRect(&r);
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    std::optional<SDL_Rect> text_input() const override { return text_input_; }

    // Never waits: the browser's loop is the one that sleeps.
    std::vector<InputEvent> wait(int, std::vector<pollfd>& fds) override {
        std::vector<InputEvent> out;
        for (auto& f : fds) f.revents = 0;
        if (!fds.empty() && poll(fds.data(), static_cast<nfds_t>(fds.size()), 0) <= 0)
            for (auto& f : fds) f.revents = 0;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (auto ev = input_.translate(e, pixel_width_, pixel_height_))
                out.push_back(std::move(*ev));
        return out;
    }

    bool run_loop(const Turn& turn) override {
        turn_ = turn;
        respirello_web_loop_init();
        SDL_AddEventWatch(&WebBackend::on_sdl_event, this);
        // Does not return: the page's loop runs the turns from here on.
        emscripten_set_main_loop_arg(&WebBackend::run_turn, this, 0, 1);
        return true;
    }

    // The canvas's new pixels: SDL's window follows, and the next frame is fitted into it.
    void resize(int w, int h) {
        SDL_SetWindowSize(window_, w, h);
        wake();
    }

    void wake() {
        if (!paused_) return;
        paused_ = false;
        if (timeout_) emscripten_clear_timeout(timeout_);
        timeout_ = 0;
        emscripten_resume_main_loop();
    }

  private:
    static void run_turn(void* self) { static_cast<WebBackend*>(self)->turn(); }
    static void on_timeout(void* self) {
        auto* b = static_cast<WebBackend*>(self);
        b->timeout_ = 0;
        b->wake();
    }
    // SDL's events come from the page's handlers, between turns: one of them ends a pause.
    static int on_sdl_event(void* self, SDL_Event*) {
        static_cast<WebBackend*>(self)->wake();
        return 0;
    }

    void turn() {
        const auto sleep_ms = turn_();
        if (!sleep_ms) {
            emscripten_cancel_main_loop();
            return;
        }
        if (*sleep_ms >= 0 && *sleep_ms <= kFrameMs) return;  // the next frame
        emscripten_pause_main_loop();
        paused_ = true;
        if (*sleep_ms > 0)
            timeout_ = emscripten_set_timeout(&WebBackend::on_timeout,
                                              static_cast<double>(*sleep_ms), this);
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    int pixel_width_, pixel_height_;
    SdlFingers input_;
    std::optional<SDL_Rect> text_input_;
    Turn turn_;
    bool paused_ = false;
    long timeout_ = 0;
};

}  // namespace

Result<std::unique_ptr<Backend>> make_window_backend(const DeviceProfile& device) {
    // A touch is a finger only: SDL makes no mouse of it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error(SDL_GetError());
    // The canvas's pixels as the page laid it out; a page that did not lay it out gets the
    // device's.
    int w = EM_ASM_INT(
        { return Module['respirelloCanvas'] ? Module['respirelloCanvas'].backingWidth : 0; });
    int h = EM_ASM_INT(
        { return Module['respirelloCanvas'] ? Module['respirelloCanvas'].backingHeight : 0; });
    if (w <= 0 || h <= 0) {
        w = device.pixel_width;
        h = device.pixel_height;
    }
    SDL_Window* window = SDL_CreateWindow("Respirello", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_SHOWN);
    if (!window) return Error(SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        Error failed(SDL_GetError());
        SDL_DestroyWindow(window);
        return failed;
    }
    // Draw in device pixels; SDL fits them into the canvas and maps touches and the mouse back.
    SDL_RenderSetLogicalSize(renderer, device.pixel_width, device.pixel_height);
    SDL_StopTextInput();
    return std::make_unique<WebBackend>(window, renderer, device);
}

}  // namespace platform

// Module.respirelloWake (platform/backend/web_loop.js).
extern "C" EMSCRIPTEN_KEEPALIVE void respirello_web_wake() {
    if (platform::g_backend) platform::g_backend->wake();
}

// The page's canvas has new pixels (web/pre.js).
extern "C" EMSCRIPTEN_KEEPALIVE void respirello_web_canvas_resized(int width, int height) {
    if (platform::g_backend && width > 0 && height > 0) platform::g_backend->resize(width, height);
}

// What the page needs to know of a device before the app starts, from the app's own device table
// and display rules: a profile by name (nothing when there is none), or else the model with its
// pixels, as --device and --screen/--model choose them. As JSON: its pixels and the picture
// variants it draws with, best first ("" the base pictures), which the page fetches.
extern "C" EMSCRIPTEN_KEEPALIVE const char* respirello_web_device(const char* name,
                                                                  const char* model, int width,
                                                                  int height) {
    static std::string answer;
    platform::DeviceProfile device{"custom", model ? model : "", width, height};
    if (name && *name) {
        auto found = platform::find_device(name);
        if (!found) return nullptr;
        device = *found;
    }
    if (device.pixel_width <= 0 || device.pixel_height <= 0) return nullptr;
    const auto metrics = platform::compute_metrics(
        platform::display_config_for(device.model, device.pixel_width, device.pixel_height),
        device.pixel_width, device.pixel_height);
    answer = "{\"pixels\":[" + std::to_string(device.pixel_width) + "," +
             std::to_string(device.pixel_height) + "],\"variants\":[";
    for (size_t i = 0; i < metrics.suffix_fallbacks.size(); ++i) {
        // The suffixes are the device table's own: letters, digits and "@", nothing to escape.
        answer += (i ? ",\"" : "\"") + metrics.suffix_fallbacks[i] + "\"";
    }
    answer += "]}";
    return answer.c_str();
}
