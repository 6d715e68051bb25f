// The base of the app's screens, and the moves between them. Leaving a screen writes the exit
// trace; what entering one discards is its plan's (appkit/screen_table.h).
#pragma once

#include <string>

#include "appkit/context.h"
#include "platform/scene/scene_manager.h"

namespace appkit {

inline constexpr const char* kExitTrace = "Uscita dalla schermata";

class AppScreen : public platform::Screen {
  public:
    explicit AppScreen(AppContext& ctx) : ctx_(ctx) {}
    void exit() override { ctx_.print(kExitTrace); }

  protected:
    AppContext& ctx_;
};

// Shorthands for the moves the screens make.
inline constexpr platform::Transition flip_250() {
    return {platform::Effect::Flip, 250};
}
inline constexpr platform::Transition slide_left_400() {
    return {platform::Effect::SlideLeft, 400};
}
inline constexpr platform::Transition slide_right_400() {
    return {platform::Effect::SlideRight, 400};
}

// One way from a screen to another: the screen shown (in front of the current one, as an overlay,
// or in its place) and the effect it comes with. Each feature keeps the moves of its screens in
// one table (its moves.h).
struct Move {
    const char* to;
    platform::Transition how{};
    bool overlay = false;
};

inline void go(AppContext& ctx, const Move& move) {
    if (move.overlay)
        ctx.rt.scenes.show_overlay(move.to, move.how);
    else
        ctx.rt.scenes.show(move.to, move.how);
}

}  // namespace appkit
