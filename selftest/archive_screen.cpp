// The test archive's build and rows.
#include "selftest/archive_screen.h"

#include <array>

#include "appkit/frame.h"
#include "selftest/moves.h"

namespace selftest {

using namespace platform;

namespace {
// The list and each row's zone text: object ids, which happen to be screen ids too.
constexpr const char* kListId = "archivio";
constexpr const char* kZoneTextId = "zona";

struct ZoneIcon {
    const char* zona;
    const char* icon;
};
// The zone texts the result screen stores (each with its leading space), and the example row a
// seed database may carry.
constexpr std::array<ZoneIcon, 4> kZoneIcons = {{
    {" Risultato: ZONA VERDE", "assets/verde_.png"},
    {" Risultato: ZONA GIALLA", "assets/giallo_.png"},
    {" Risultato: ZONA ROSSA", "assets/rosso_.png"},
    {"Risultato: ZONA VERDE (\xC3\xA8 un esempio!)", "assets/verde_.png"},
}};

constexpr float kListTop = appkit::kTitleBarHeight;
constexpr float kRowHeight = 60;
constexpr float kIconSize = 32;
const Color kRowFill{0xCC, 0xE6, 0xFF, 255};  // light blue, at rest and pressed
const Color kSeparator{0x80, 0x80, 0x80, 255};
const Color kBlack{0, 0, 0, 255};

}  // namespace

std::optional<std::string> zone_icon(const std::string& zona) {
    for (const auto& z : kZoneIcons)
        if (zona == z.zona) return std::string(z.icon);
    return std::nullopt;
}

void ArchiveScreen::build(Group& view) {
    auto& rt = ctx_.rt;
    // The background and the title bar.
    appkit::add_generic_background(ctx_, view);
    appkit::add_title_bar(ctx_, view, "Archivio Test");
    // Every stored result, in the order stored: counted now, read as the list shows them.
    rows_.emplace(ctx_.db.get());
    // The list, from the title bar to the tab bar, so that its last row can be scrolled into
    // view above the tab bar on every device; its mask, stretched over it, is the taller one on
    // screens of more than 960 pixels.
    const bool tall = rt.display.metrics().pixel_height > 960;
    ListView::Style style;
    style.row_height = kRowHeight;
    style.fill = kRowFill;
    style.pressed_fill = kRowFill;
    style.separator = kSeparator;
    style.mask = tall ? "assets/mask_archivio@2.png" : "assets/mask_archivio.png";
    list_ = view.add(std::make_shared<ListView>(rt.loop, rt.clock, rt.display.content_width(),
                                                appkit::tab_bar_top(ctx_) - kListTop, style));
    list_->id = kListId;
    list_->set_top_left(0, kListTop);
    list_->render_row = [this](ListRow& row, size_t index) { render(row, index); };
    list_->on_row_touch = [this](size_t) { ctx_.play(ctx_.sounds.release); };
    list_->insert_rows(0, rows_->size());
    // The back button, to the therapy list.
    auto back = appkit::add_back_button(ctx_, view);
    back->on_click = [this] {
        ctx_.play(ctx_.sounds.release);
        go(ctx_, kArchiveBack);
    };
}

void ArchiveScreen::render(ListRow& row, size_t index) {
    const data::ArchiveRow* found = rows_ ? rows_->at(index) : nullptr;
    if (!found) return;
    const auto& d = ctx_.rt.display;
    const auto& entry = *found;
    auto& content = row.content();
    // Both texts end within the row, left of the zone icon's place when the row has one; a text
    // too long for that is cut with an ellipsis.
    constexpr float kTextLeft = 6, kTextGap = 4;
    const auto icon = zone_icon(entry.zona);
    const float icon_left = row.width - kIconSize - 14;
    const float text_width = (icon ? icon_left - kTextGap : row.width - kTextLeft) - kTextLeft;
    auto date = content.add(
        d.new_fitted_text(" " + entry.data, TextStyle{FontStyle::Bold, 20, kBlack}, text_width));
    date->id = "data";
    date->set_top_left(kTextLeft, 6);
    auto zone = content.add(
        d.new_fitted_text(" " + entry.zona, TextStyle{FontStyle::Regular, 16, kBlack}, text_width));
    zone->id = kZoneTextId;
    zone->set_top_left(kTextLeft, 6 + 25);
    if (icon) {
        auto image = content.add(d.new_image(*icon, kIconSize, kIconSize));
        image->id = "icona";
        image->set_top_left(icon_left, 4);
    }
}

}  // namespace selftest
