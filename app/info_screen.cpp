#include "app/info_screen.h"

#include "app/moves.h"
#include "appkit/device_rules.h"
#include "platform/widget/button_behavior.h"

namespace app {

using namespace appkit;
using namespace platform;

void InfoScreen::build(Group& view) {
    const auto& d = ctx_.rt.display;
    const auto& m = d.metrics();
    Cover cover = cover_for({m.pixel_width, m.pixel_height}, ctx_.device().layout_height);
    auto image = view.add(d.new_image(cover.image, d.content_width(), cover.height));
    image->id = "cover";
    image->x = d.center_x();
    image->y = d.center_y();
    // The cover acts as the finger lands.
    ButtonBehavior::attach(*image, ButtonBehavior::Trigger::Press)->on_click = [this] {
        ctx_.play(ctx_.sounds.button);
        go(ctx_, kCoverToPresentation);
    };
}

void InfoScreen::enter() {
    // Every arrival home re-arms all the reminders from what is stored now.
    reminders_.arm_on_home_entry();
}

}  // namespace app
