// The frame most screens share: a gradient title bar with an embossed title, the shadow strip under
// it, and the back or forward button.
#pragma once

#include <memory>
#include <string>

#include "appkit/context.h"
#include "platform/widget/image_button.h"

namespace appkit {

void add_title_bar(AppContext& ctx, platform::Group& view, const std::string& title,
                   float size = 16);
// The bar and its shadow strip alone, `height` units high, for a screen that writes its own lines
// on it.
void add_title_band(AppContext& ctx, platform::Group& view, float height);

struct ButtonPlace {
    float left, top, width, height;
};
inline constexpr ButtonPlace kBackButton{10, 3, 40, 40};

std::shared_ptr<platform::ImageButton> add_back_button(
    AppContext& ctx, platform::Group& view, ButtonPlace place = kBackButton,
    const std::string& image = "assets/indietro.png",
    const std::string& pressed = "assets/indietro_over.png");
std::shared_ptr<platform::ImageButton> add_forward_button(AppContext& ctx, platform::Group& view);

// The generic background, 320 × delta_height, centred, behind everything else.
void add_generic_background(AppContext& ctx, platform::Group& view);

}  // namespace appkit
