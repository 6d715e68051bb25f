// No window: frames are drawn by SDL's software renderer into an offscreen surface of the device's
// size, and the only input is the quit signal. It sleeps in poll() on the signal pipe and the
// loop's watched descriptors together.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/backend/offscreen.h"
#include "platform/backend/sdl_memory.h"

namespace platform {

namespace {

int g_signal_pipe[2] = {-1, -1};

void on_signal(int) {
    char c = 'q';
    ssize_t n = write(g_signal_pipe[1], &c, 1);
    (void)n;
}

class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(std::unique_ptr<Offscreen> frame) : frame_(std::move(frame)) {}
    SDL_Renderer* renderer() override { return frame_->renderer(); }
    void present() override { frame_->present(); }
    bool windowed() const override { return false; }
    // No keyboard: what was asked for is only recorded, for scripts to check.
    void set_text_input(const std::optional<SDL_Rect>& area) override { text_input_ = area; }
    std::optional<SDL_Rect> text_input() const override { return text_input_; }

    std::vector<InputEvent> wait(int timeout_ms, std::vector<pollfd>& fds) override {
        std::vector<InputEvent> out;
        if (g_signal_pipe[0] < 0) {
            if (pipe(g_signal_pipe) != 0) return out;
            struct sigaction sa {};
            sa.sa_handler = on_signal;
            sigaction(SIGINT, &sa, nullptr);
            sigaction(SIGTERM, &sa, nullptr);
        }
        for (auto& f : fds) f.revents = 0;
        fds.push_back(pollfd{g_signal_pipe[0], POLLIN, 0});
        int n = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout_ms);
        const pollfd signal_fd = fds.back();
        fds.pop_back();
        if (n < 0)
            for (auto& f : fds) f.revents = 0;  // interrupted: nothing is ready
        if (n > 0 && (signal_fd.revents & POLLIN)) {
            char c;
            if (read(g_signal_pipe[0], &c, 1) == 1) out.push_back({InputEvent::Kind::Quit});
        }
        return out;
    }

  private:
    std::unique_ptr<Offscreen> frame_;
    std::optional<SDL_Rect> text_input_;
};

}  // namespace

Result<std::unique_ptr<Backend>> make_headless_backend(const DeviceProfile& device) {
    // The dummy video driver with no framebuffer acceleration is the lightest SDL start there is.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    map_big_sdl_blocks_unless_checked();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error(SDL_GetError());
    // The offscreen surface still says why through a text of its own.
    std::string why;
    auto frame = Offscreen::make(device.pixel_width, device.pixel_height, &why);
    if (!frame) return Error(why);
    return std::make_unique<HeadlessBackend>(std::move(frame));
}

}  // namespace platform
