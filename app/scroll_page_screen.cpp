/*
 * Lays out a long picture in a scroll area, with the title bar and back button fixed over it. Two
 * static records hold what differs between the pages: picture, heights, moves and whether the
 * privacy button appears. The build step reads the record it was given, and the handlers read it
 * again when they fire, so the records have to outlive the screens.
 */
#include "app/scroll_page_screen.h"

#include "app/moves.h"
#include "appkit/frame.h"
#include "platform/widget/image_button.h"
#include "platform/widget/scroll_area.h"

namespace app {

using namespace appkit;
using namespace platform;

// Back and double tap both lead to the same screen here, but with different effects: a slide for
// the button and a flip for the tap.
const ScrollPage& presentazione_page() {
    static const ScrollPage page{screen::kPresentazione,
                                 "assets/presentazione.jpg",
                                 2126,
                                 40,
                                 {screen::kInfo, slide_right_400()},
                                 {screen::kInfo, flip_250()},
                                 true};
    return page;
}

const ScrollPage& privacy_page() {
    static const ScrollPage page{screen::kPrivacy,
                                 kNoticeImage,
                                 kNoticeHeight,
                                 20,
                                 {screen::kPresentazione, slide_right_400()},
                                 {screen::kPresentazione, slide_right_400()},
                                 false};
    return page;
}

void ScrollPageScreen::build(Group& view) {
    auto& rt = ctx_.rt;
    const auto& d = rt.display;
    // From its top to the tab bar, so that the page's foot scrolls into view above it.
    auto scroll = view.add(std::make_shared<ScrollArea>(rt.loop, rt.clock, d.content_width(),
                                                        tab_bar_top(ctx_) - page_.scroll_top));
    scroll->id = "scroll";
    scroll->set_top_left(0, page_.scroll_top);
    scroll->listener = [this](const ScrollEvent& ev) { trace_scroll(ctx_, ev); };

    auto image =
        scroll->content().add(d.new_image(page_.image, d.content_width(), page_.image_height));
    image->id = "pagina";
    // With the anchor at the top edge, y = 0 puts the start of the picture at the start of the
    // scroll content; a centred anchor would push its upper half out of reach.
    image->anchor_y = 0;
    image->x = d.center_x();
    image->y = 0;
    // Only a tap counting two or more leads back, and it does so without a sound.
    image->on_tap = [this](const TapEvent& tap) {
        if (tap.count < 2) return false;
        go(ctx_, page_.double_tap);
        return true;
    };

    // Placed in the scroll content, so it moves with the picture. Its top at 2000 and height of 55
    // end it at 2055, inside the 2126 units of the one page that asks for it.
    if (page_.with_privacy_button) {
        auto button = scroll->content().add(std::make_shared<ImageButton>(
            "assets/privacy_e_nota.png", "assets/privacy_e_nota_over.png", 270, 55));
        button->id = kPrivacyButton;
        button->set_top_left(d.center_x() - 135, 2000);
        button->on_click = [this] {
            ctx_.play(ctx_.sounds.release);
            go(ctx_, kToPrivacyPage);
        };
    }

    // Added after the scroll area so that the bar covers what scrolls beneath it, and before the
    // back button, which looks for an existing title to move clear of itself.
    add_title_bar(ctx_, view, "Brezzolina");
    auto back = add_back_button(ctx_, view);
    back->on_click = [this] {
        ctx_.play(ctx_.sounds.release);
        go(ctx_, page_.back);
    };
}

}  // namespace app
