// The web build's window: the page's canvas, as large in pixels as the device's screen, drawn by
// SDL's software renderer (a headless browser has no GPU). The loop is the browser's: each turn of
// emscripten_set_main_loop takes SDL's events and the ready descriptors without waiting, runs what
// is due and draws. When nothing is due within a frame the loop pauses, with no frame and no
// wake-up, until SDL hears input (an event watch), the next deadline's time-out passes, or a reply
// or a failed storage sync calls Module.respirelloWake (platform/backend/web_loop.js).
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <poll.h>

#include "platform/backend/backend.h"
#include "platform/backend/sdl_input.h"

extern "C" void respirello_web_loop_init();

namespace platform {

namespace {

// A deadline this near is met by the next animation frame.
constexpr int64_t kFrameMs = 16;

class WebBackend;
WebBackend* g_backend = nullptr;  // the page has one canvas

class WebBackend final : public Backend {
  public:
    WebBackend(SDL_Window* w, SDL_Renderer* r) : window_(w), renderer_(r) { g_backend = this; }
    ~WebBackend() override {
        if (g_backend == this) g_backend = nullptr;
        SDL_DelEventWatch(&WebBackend::on_sdl_event, this);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
    }
    SDL_Renderer* renderer() override { return renderer_; }
    void present() override { SDL_RenderPresent(renderer_); }
    bool windowed() const override { return true; }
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
            if (auto ev = input_.translate(e)) out.push_back(std::move(*ev));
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
    SdlInput input_;
    std::optional<SDL_Rect> text_input_;
    Turn turn_;
    bool paused_ = false;
    long timeout_ = 0;
};

}  // namespace

Result<std::unique_ptr<Backend>> make_window_backend(const DeviceProfile& device) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error(SDL_GetError());
    SDL_Window* window =
        SDL_CreateWindow("Respirello", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         device.pixel_width, device.pixel_height, SDL_WINDOW_SHOWN);
    if (!window) return Error(SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        Error failed(SDL_GetError());
        SDL_DestroyWindow(window);
        return failed;
    }
    SDL_StopTextInput();
    return std::make_unique<WebBackend>(window, renderer);
}

}  // namespace platform

// Module.respirelloWake (platform/backend/web_loop.js).
extern "C" EMSCRIPTEN_KEEPALIVE void respirello_web_wake() {
    if (platform::g_backend) platform::g_backend->wake();
}
