/*
 * Shows one of two pictures with a button that leads to the other, so the two records form a loop.
 * A record's forward flag picks the button, and its move gives the destination and effect.
 */
#include "app/valuta_screen.h"

#include "appkit/frame.h"
#include "appkit/screen_ids.h"

namespace app {

using namespace appkit;
using namespace platform;

const RiskPage& valuta_page() {
    static const RiskPage page{screen::kValuta,
                               "Valuta il tuo rischio futuro",
                               "assets/valuta@3.jpg",
                               true,
                               {screen::kValuta2, flip_250()}};
    return page;
}

// The leading spaces in the title push its visible text away from the back button; the fitting
// done in add_back_button measures them as blank room, not as text.
const RiskPage& valuta2_page() {
    static const RiskPage page{screen::kValuta2,
                               "     Valuta il tuo rischio futuro",
                               "assets/valuta_2.jpg",
                               false,
                               {screen::kValuta, slide_right_400()}};
    return page;
}

void RiskPageScreen::build(Group& view) {
    const auto& d = ctx_.rt.display;
    // The page sits 15 units below the centre on every device.
    auto image = view.add(d.new_image(page_.image, d.content_width(), 512));
    image->id = "pagina";
    image->x = d.center_x();
    image->y = d.center_y() + 15;

    // The title has to exist before the button, because add_back_button adjusts the title it finds
    // in the view.
    add_title_bar(ctx_, view, page_.title);
    auto button = page_.forward ? add_forward_button(ctx_, view) : add_back_button(ctx_, view);
    button->on_click = [this] {
        ctx_.play(ctx_.sounds.button);
        go(ctx_, page_.leads_to);
    };
}

}  // namespace app
