#include "appkit/frame.h"

namespace appkit {

using namespace platform;

namespace {
const Color kBarTop{0x0B, 0x1F, 0x4B, 255};     // dark navy
const Color kBarBottom{0x2F, 0x6D, 0xB5, 255};  // mid blue
constexpr float kBarHeight = 44;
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
    shadow->y_scale = 0.25f;
    shadow->alpha = 0.45f;
}

}  // namespace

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

void add_title_band(AppContext& ctx, Group& view, float height) {
    add_bar(ctx, view, height);
    add_shadow(ctx, view, height);
}

std::shared_ptr<ImageButton> add_back_button(AppContext& ctx, Group& view, ButtonPlace place,
                                             const std::string& image, const std::string& pressed) {
    (void)ctx;
    auto button =
        view.add(std::make_shared<ImageButton>(image, pressed, place.width, place.height));
    button->id = "indietro";
    button->set_top_left(place.left, place.top);
    return button;
}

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
                          static_cast<float>(ctx.state.delta_height));
    bg->id = "fondo";
    bg->x = d.center_x();
    bg->y = d.center_y();
    view.insert_at(0, bg);
}

}  // namespace appkit
