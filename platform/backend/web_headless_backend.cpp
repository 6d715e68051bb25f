// The web build's headless backend, for scripted and idle runs under Node: frames are drawn by
// SDL's software renderer into an offscreen surface of the device's size, as on the desktop. It
// sleeps in platform/backend/web_loop.js until a fetch brings something (the fetches run in a
// worker) or the time-out passes, then looks at the loop's descriptors without waiting.
#include <poll.h>

#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/backend/offscreen.h"

extern "C" void respirello_web_wait(int timeout_ms);

namespace platform {

namespace {

// Which of the descriptors are ready now.
bool ready_now(std::vector<pollfd>& fds) {
    for (auto& f : fds) f.revents = 0;
    if (fds.empty()) return false;
    if (poll(fds.data(), static_cast<nfds_t>(fds.size()), 0) > 0) return true;
    for (auto& f : fds) f.revents = 0;
    return false;
}

class WebHeadlessBackend final : public Backend {
  public:
    explicit WebHeadlessBackend(std::unique_ptr<Offscreen> frame) : frame_(std::move(frame)) {}
    SDL_Renderer* renderer() override { return frame_->renderer(); }
    void present() override { frame_->present(); }
    bool windowed() const override { return false; }
    void set_text_input(const std::optional<SDL_Rect>& area) override { text_input_ = area; }
    std::optional<SDL_Rect> text_input() const override { return text_input_; }

    std::vector<InputEvent> wait(int timeout_ms, std::vector<pollfd>& fds) override {
        if (!ready_now(fds) && timeout_ms != 0) {
            respirello_web_wait(timeout_ms);
            ready_now(fds);
        }
        return {};
    }

  private:
    std::unique_ptr<Offscreen> frame_;
    std::optional<SDL_Rect> text_input_;
};

}  // namespace

Result<std::unique_ptr<Backend>> make_headless_backend(const DeviceProfile& device) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error(SDL_GetError());
    std::string why;
    auto frame = Offscreen::make(device.pixel_width, device.pixel_height, &why);
    if (!frame) return Error(why);
    return std::make_unique<WebHeadlessBackend>(std::move(frame));
}

}  // namespace platform
