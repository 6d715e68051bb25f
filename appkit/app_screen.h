// The base of the app's screens: entering one first discards the screens of its discard list, and
// leaving one writes the exit trace.
#pragma once

#include <string>

#include "appkit/context.h"
#include "platform/scene/scene_manager.h"

namespace appkit {

inline constexpr const char* kExitTrace = "Uscita dalla schermata";

class AppScreen : public platform::Screen {
  public:
    AppScreen(AppContext& ctx, std::string name) : ctx_(ctx), name_(std::move(name)) {}

    void enter() final;
    void exit() override { ctx_.print(kExitTrace); }

  protected:
    virtual void entered() {}
    const std::string& name() const { return name_; }
    AppContext& ctx_;

  private:
    std::string name_;
};

// Shorthands for the moves the screens make.
inline platform::Transition flip_250() {
    return {platform::Effect::Flip, 250};
}
inline platform::Transition slide_left_400() {
    return {platform::Effect::SlideLeft, 400};
}
inline platform::Transition slide_right_400() {
    return {platform::Effect::SlideRight, 400};
}

}  // namespace appkit
