// The simulator window: the device's screen scaled to fit the desktop, the mouse as a finger. It
// sleeps until the next input, deadline or ready descriptor: on X11 in one poll() on the display
// connection and the loop's descriptors together; elsewhere, while descriptors are watched, in
// SDL's wait cut into short slices with a look at the descriptors between them.
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/backend/display_connection.h"
#include "platform/backend/sdl_input.h"
#include "platform/backend/sdl_memory.h"

namespace platform {

namespace {

// Without a display connection to poll, watched descriptors are looked at this often.
constexpr int kSliceMs = 10;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Which of the descriptors are ready now, without waiting.
bool poll_now(std::vector<pollfd>& fds) {
    if (fds.empty()) return false;
    if (poll(fds.data(), static_cast<nfds_t>(fds.size()), 0) > 0) return true;
    for (auto& f : fds) f.revents = 0;
    return false;
}

class WindowBackend final : public Backend {
  public:
    WindowBackend(SDL_Window* w, SDL_Renderer* r)
        : window_(w), renderer_(r), connection_(display_connection_of(w)) {}
    ~WindowBackend() override {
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
            // The input method's window keeps clear of the field being typed into.
            SDL_Rect r = *area;
            SDL_SetTextInputRect(&r);
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    std::optional<SDL_Rect> text_input() const override { return text_input_; }

    std::vector<InputEvent> wait(int timeout_ms, std::vector<pollfd>& fds) override {
        std::vector<InputEvent> out;
        for (auto& f : fds) f.revents = 0;
        SDL_Event e;
        bool got = false;
        if (fds.empty()) {
            got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
        } else if (connection_) {
            got = wait_on_connection(timeout_ms, fds, &e);
        } else {
            got = wait_in_slices(timeout_ms, fds, &e);
        }
        while (got) {
            translate(e, out);
            got = SDL_PollEvent(&e);
        }
        return out;
    }

  private:
    // What SDL's own wait does on X11, with the loop's descriptors in the same poll().
    bool wait_on_connection(int timeout_ms, std::vector<pollfd>& fds, SDL_Event* e) {
        SDL_PumpEvents();
        if (SDL_PollEvent(e)) {
            poll_now(fds);
            return true;
        }
        if (connection_->flush_and_check_queued()) {
            poll_now(fds);
            return SDL_PollEvent(e);
        }
        fds.push_back(pollfd{connection_->fd(), POLLIN, 0});
        int n = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout_ms);
        fds.pop_back();
        if (n < 0)
            for (auto& f : fds) f.revents = 0;
        SDL_PumpEvents();
        return SDL_PollEvent(e);
    }

    // No connection to poll (Wayland, or a driver that gives none): SDL's wait in short slices.
    bool wait_in_slices(int timeout_ms, std::vector<pollfd>& fds, SDL_Event* e) {
        const int64_t end = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
        for (;;) {
            if (poll_now(fds)) return SDL_PollEvent(e);
            int slice = kSliceMs;
            if (end >= 0) {
                const int64_t left = end - now_ms();
                if (left <= 0) return SDL_PollEvent(e);
                slice = static_cast<int>(std::min<int64_t>(left, kSliceMs));
            }
            if (SDL_WaitEventTimeout(e, slice)) {
                poll_now(fds);
                return true;
            }
        }
    }

    void translate(const SDL_Event& e, std::vector<InputEvent>& out) {
        if (auto ev = input_.translate(e)) out.push_back(std::move(*ev));
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::unique_ptr<DisplayConnection> connection_;
    SdlInput input_;
    std::optional<SDL_Rect> text_input_;
};

}  // namespace

Result<std::unique_ptr<Backend>> make_window_backend(const DeviceProfile& device) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return Error("no display");
    map_big_sdl_blocks_unless_checked();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error(SDL_GetError());
    // Fit the device's screen into 90 % of the desktop, never larger than one pixel per pixel.
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    double fit =
        std::min({1.0, 0.9 * usable.w / device.pixel_width, 0.9 * usable.h / device.pixel_height});
    int w = std::max(1, static_cast<int>(device.pixel_width * fit));
    int h = std::max(1, static_cast<int>(device.pixel_height * fit));
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window =
        SDL_CreateWindow("Respirello", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return Error(SDL_GetError());
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        Error failed(SDL_GetError());
        SDL_DestroyWindow(window);
        return failed;
    }
    // Draw in device pixels; SDL scales to the window and maps the mouse back.
    SDL_RenderSetLogicalSize(renderer, device.pixel_width, device.pixel_height);
    // SDL starts with text input on; keys turn into text only while a field asks for it.
    SDL_StopTextInput();
    return std::make_unique<WindowBackend>(window, renderer);
}

}  // namespace platform
