/*
 * Builds the parts shared by the screens: title bar, shadow, back and forward buttons, and
 * background. Parts are added to the view in call order, and the title bar must come before the
 * back button, because adding that button searches the view for a title and moves or shrinks it to
 * fit. The title and button find each other only through the node id "title".
 */
#include "appkit/frame.h"

#include <algorithm>
#include <cmath>

namespace appkit {

using namespace platform;

namespace {
const Color kBarTop{0x0B, 0x1F, 0x4B, 255};     // dark navy
const Color kBarBottom{0x2F, 0x6D, 0xB5, 255};  // mid blue
constexpr float kBarHeight = kTitleBarHeight;
constexpr float kShadowImageHeight = 40;
}  // namespace

namespace {

std::shared_ptr<GradientRect> add_bar(AppContext& ctx, Group& view, float height) {
    const auto& d = ctx.rt.display;
    auto bar = view.add(d.new_rect(d.content_width(), height, kBarTop, kBarBottom));
    bar->id = "title-bar";
    bar->set_top_left(0, 0);
    // The bar is solid: what scrolls under it cannot be touched through it.
    bar->on_touch = [](const TouchEvent&) { return true; };
    bar->on_tap = [](const TapEvent&) { return true; };
    return bar;
}

void add_shadow(AppContext& ctx, Group& view, float y) {
    const auto& d = ctx.rt.display;
    auto shadow = view.add(d.new_image("assets/shadow.png", d.content_width(), kShadowImageHeight));
    shadow->id = "shadow";
    shadow->x = d.center_x();
    shadow->y = y;
    // Squeezes the 40-unit picture to 10 units, centred on the y given, which callers set to the
    // bar's lower edge.
    shadow->y_scale = 0.25f;
    shadow->alpha = 0.45f;
}

}  // namespace

// The one source for where the tab bar starts; the bar and the scrolling pages both use it, so
// they stay in step.
float tab_bar_top(const AppContext& ctx) {
    return ctx.rt.display.content_height() - kTabBarHeight;
}

void add_title_bar(AppContext& ctx, Group& view, const std::string& title, float size) {
    const auto& d = ctx.rt.display;
    add_bar(ctx, view, kBarHeight);
    auto text = view.add(d.new_embossed_text(
        title, TextStyle{FontStyle::Bold, size, Color{255, 255, 255, 255}, TextAlign::Left}));
    text->id = "title";
    text->x = d.center_x();
    text->y = kBarHeight / 2;
    add_shadow(ctx, view, kBarHeight);
}

// A bar without text, so a back button added later finds no title to adjust.
void add_title_band(AppContext& ctx, Group& view, float height) {
    add_bar(ctx, view, height);
    add_shadow(ctx, view, height);
}

// Works on the visible text's edges. With room from 60 to 310, text from 50 to 200 shifts by 10 at
// full size. Text from 20 to 300 would end at 340 after its shift of 40, so it gets scale 250 /
// 280, about 0.89, and a shift of 25 that brings its centre from 160 to 185. Text already starting
// at or beyond the left limit is left alone, without a check of its right edge.
TitleFit fit_title(float ink_left, float ink_right, float room_left, float room_right) {
    if (ink_left >= room_left) return {};
    const float shift = room_left - ink_left;
    if (ink_right + shift <= room_right) return {shift, 1};
    // Too long to move clear: smaller, in the middle of the room.
    const float scale = (room_right - room_left) / (ink_right - ink_left);
    const float centre = (ink_left + ink_right) / 2;
    return {(room_left + room_right) / 2 - centre, scale};
}

namespace {

// Keeps the screen's title (drawn before the button) clear of the back button at its left.
void keep_title_clear(AppContext& ctx, Group& view, float button_right) {
    const auto& d = ctx.rt.display;
    const auto& kids = view.children();
    // The type test matters as much as the id: it is what makes the static cast below valid.
    auto it = std::find_if(kids.begin(), kids.end(), [](const NodePtr& n) {
        return n->id == "title" && dynamic_cast<const Text*>(n.get());
    });
    if (it == kids.end()) return;
    auto title = std::static_pointer_cast<Text>(*it);
    const std::string& text = title->text();
    // An empty or all-blank title has no visible text to move.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return;
    // The ink starts after the leading spaces, which some titles carry to move clear of the
    // button themselves.
    auto lead = [&](const TextStyle& style) { return d.text_width(text.substr(0, first), style); };
    // The anchor is the fraction of the width lying left of x. A title 100 wide at x = 160 with
    // anchor 0.5 starts at 110, and leading spaces 20 wide put its first letter at 130.
    const float left = title->x - title->width * title->anchor_x + lead(title->style());
    const float right = title->x + title->width * (1 - title->anchor_x);
    const float room_left = button_right + kTitleClearance;
    const float room_right = d.content_width() - kTitleClearance;
    const TitleFit fit = fit_title(left, right, room_left, room_right);
    if (fit.scale >= 1) {
        title->x += fit.shift;
        return;
    }
    // A smaller size, in half points, whose ink fits the room as the text is measured.
    TextStyle style = title->style();
    const float wanted = style.size * fit.scale;
    // Rounds down to a half point, so 13.4 becomes 13 and the text does not grow past the size
    // just worked out.
    style.size = std::floor(wanted * 2) / 2;
    // Measured again because text width need not shrink in exact proportion to size. The lambda
    // reads style by reference, so each pass of the loop sees the reduced size; the loop stops
    // once the size is 1 or less, even if the text is still too wide.
    auto ink_width = [&] { return d.text_width(text, style) - lead(style); };
    while (style.size > 1 && ink_width() > room_right - room_left) style.size -= 0.5f;
    auto smaller = d.new_embossed_text(text, style);
    smaller->id = title->id;
    smaller->anchor_x = 0;
    smaller->anchor_y = title->anchor_y;
    smaller->y = title->y;
    // With the left anchor, x is where the leading spaces begin. For room from 60 to 310, visible
    // text 240 wide and spaces 20 wide, x is 185 - 120 - 20 = 45, so the letters run from 65 to
    // 305.
    smaller->x = (room_left + room_right) / 2 - ink_width() / 2 - lead(style);
    // Taken before the removal, which changes the list the iterator points into. Reusing the index
    // keeps the new title at the old one's depth among its siblings.
    const auto index = static_cast<size_t>(it - kids.begin());
    view.remove(title.get());
    view.insert_at(index, smaller);
}

}  // namespace

std::shared_ptr<ImageButton> add_back_button(AppContext& ctx, Group& view, ButtonPlace place,
                                             const std::string& image, const std::string& pressed) {
    auto button =
        view.add(std::make_shared<ImageButton>(image, pressed, place.width, place.height));
    button->id = "indietro";
    button->set_top_left(place.left, place.top);
    // Uses the button's right edge as the limit, so a wider or shifted place moves the title
    // further.
    keep_title_clear(ctx, view, place.left + place.width);
    return button;
}

// Centred by half its width of 180. It sits near the foot of the screen, so the title needs no
// adjustment.
std::shared_ptr<ImageButton> add_forward_button(AppContext& ctx, Group& view) {
    const auto& d = ctx.rt.display;
    auto button = view.add(
        std::make_shared<ImageButton>("assets/avanti.png", "assets/avanti_over.png", 180, 55));
    button->id = "avanti";
    button->set_top_left(d.center_x() - 90, d.content_height() - 120);
    return button;
}

void add_generic_background(AppContext& ctx, Group& view) {
    const auto& d = ctx.rt.display;
    auto bg = d.new_image("assets/fondo_generico.png", d.content_width(),
                          static_cast<float>(ctx.device().layout_height));
    bg->id = "fondo";
    bg->x = d.center_x();
    bg->y = d.center_y();
    // Index 0 puts the picture behind everything already in the view, so this may be called after
    // other parts are added.
    view.insert_at(0, bg);
}

}  // namespace appkit
