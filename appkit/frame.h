// The frame most screens share: a gradient title bar with an embossed title, the shadow strip under
// it, and the back or forward button.
#pragma once

#include <memory>
#include <string>

#include "appkit/context.h"
#include "platform/widget/image_button.h"

namespace appkit {

// The common title bar's height, and that of the tab bar, which lies in front of every screen's
// foot once the privacy notice is accepted.
inline constexpr float kTitleBarHeight = 44;
inline constexpr float kTabBarHeight = 50;
// The content row where the tab bar begins: lists and scroll areas end there, so that their last
// rows can be scrolled into view above it (and touched) on every device.
float tab_bar_top(const AppContext& ctx);

void add_title_bar(AppContext& ctx, platform::Group& view, const std::string& title,
                   float size = 16);
// The bar and its shadow strip alone, `height` units high, for a screen that writes its own lines
// on it.
void add_title_band(AppContext& ctx, platform::Group& view, float height);

struct ButtonPlace {
    float left, top, width, height;
};

// How far a title's first letter keeps from the back button at its left, and its end from the
// bar's right end.
inline constexpr float kTitleClearance = 8;

// Where a title goes beside a back button: its first letter (after any leading spaces) starts at
// `ink_left` and its end at `ink_right` when centred; `room_left` and `room_right` bound what it
// may cover. It moves right just enough to clear the button, or, when even then it would run past
// the bar's end, it is drawn `scale` times its size, centred in the room.
struct TitleFit {
    float shift = 0;
    float scale = 1;
};
TitleFit fit_title(float ink_left, float ink_right, float room_left, float room_right);
inline constexpr ButtonPlace kBackButton{10, 3, 40, 40};

// The back button; a title drawn before it is kept clear of it (fit_title).
std::shared_ptr<platform::ImageButton> add_back_button(
    AppContext& ctx, platform::Group& view, ButtonPlace place = kBackButton,
    const std::string& image = "assets/indietro.png",
    const std::string& pressed = "assets/indietro_over.png");
std::shared_ptr<platform::ImageButton> add_forward_button(AppContext& ctx, platform::Group& view);

// The generic background, 320 × delta_height, centred, behind everything else.
void add_generic_background(AppContext& ctx, platform::Group& view);

}  // namespace appkit
