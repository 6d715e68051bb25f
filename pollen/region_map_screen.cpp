// The region map's build and its buttons.
#include "pollen/region_map_screen.h"

#include <algorithm>

#include "appkit/frame.h"
#include "platform/widget/scroll_area.h"
#include "pollen/moves.h"
#include "pollen/regioni.h"

namespace pollen {

using namespace platform;

namespace {
constexpr float kContentHeight = 568;
constexpr float kTitleSize = 17;
constexpr appkit::ButtonPlace kMapBack{5, 2, 50, 40};
}  // namespace

// Two pressed images end in lower case: LOMBARDIA_over.png and MARCHE_over.png.
const std::array<RegionButton, 20> kRegionButtons = {{
    {"Abruzzo", "assets/ABRUZZO.png", "assets/ABRUZZO_OVER.png"},
    {"Basilicata", "assets/BASILICATA.png", "assets/BASILICATA_OVER.png"},
    {"Calabria", "assets/CALABRIA.png", "assets/CALABRIA_OVER.png"},
    {"Campania", "assets/CAMPANIA.png", "assets/CAMPANIA_OVER.png"},
    {"Emilia Romagna", "assets/EMILIA.png", "assets/EMILIA_OVER.png"},
    {"Friuli Venezia Giulia", "assets/FRIULI.png", "assets/FRIULI_OVER.png"},
    {"Lazio", "assets/LAZIO.png", "assets/LAZIO_OVER.png"},
    {"Liguria", "assets/LIGURIA.png", "assets/LIGURIA_OVER.png"},
    {"Lombardia", "assets/LOMBARDIA.png", "assets/LOMBARDIA_over.png"},
    {"Marche", "assets/MARCHE.png", "assets/MARCHE_over.png"},
    {"Molise", "assets/MOLISE.png", "assets/MOLISE_OVER.png"},
    {"Piemonte", "assets/PIEMONTE.png", "assets/PIEMONTE_OVER.png"},
    {"Puglia", "assets/PUGLIA.png", "assets/PUGLIA_OVER.png"},
    {"Sardegna", "assets/SARDEGNA.png", "assets/SARDEGNA_OVER.png"},
    {"Sicilia", "assets/SICILIA.png", "assets/SICILIA_OVER.png"},
    {"Toscana", "assets/TOSCANA.png", "assets/TOSCANA_OVER.png"},
    {"Trentino Alto Adige", "assets/TRENTINO.png", "assets/TRENTINO_OVER.png"},
    {"Umbria", "assets/UMBRIA.png", "assets/UMBRIA_OVER.png"},
    {"Valle d'Aosta", "assets/VALLE.png", "assets/VALLE_OVER.png"},
    {"Veneto", "assets/VENETO.png", "assets/VENETO_OVER.png"},
}};

RegionMapScreen::~RegionMapScreen() = default;

// Sets an empty text rather than leaving the code unset, and leaves region_name as it was.
void RegionMapScreen::init() {
    // The first showing in a run starts with no region code.
    choice_.region_code = "";
}

// The order of adding is the stacking order: the picture first, the region buttons over it, and
// the title bar last, over the scroll area that starts at the screen's very top. Picture and
// buttons share the scrolled content, so they move together and the buttons stay on their places.
void RegionMapScreen::build(Group& view) {
    auto& rt = ctx_.rt;
    const auto& d = rt.display;

    // From the screen's top, under the title bar, to the tab bar: the map's foot scrolls into
    // view above the tab bar.
    auto scroll = view.add(std::make_shared<ScrollArea>(rt.loop, rt.clock, d.content_width(),
                                                        appkit::tab_bar_top(ctx_)));
    scroll->id = "scroll";
    scroll->set_top_left(0, 0);
    auto& content = scroll->content();
    auto picture =
        content.add(d.new_image("assets/REGIONI_nuova.jpg", d.content_width(), kContentHeight));
    picture->id = "lista_regioni";
    picture->set_top_left(0, 0);
    for (size_t i = 0; i < kRegionButtons.size(); ++i) {
        // Refers to an element of the namespace-level table, which lasts for the whole run, so the
        // click handler below can keep the reference after the loop ends.
        const RegionButton& b = kRegionButtons[i];
        auto button = content.add(std::make_shared<ImageButton>(
            b.image, b.pressed, kRegionButtonWidth, kRegionButtonHeight));
        button->id = b.nome;
        // Ten entries fill a column before the next begins. Sardegna, at index 13, gets column 1
        // and row 3, so its left is 165 and its top 95 + 3 * 35 = 200. With two column positions
        // the table can hold at most 20 buttons; a 21st would index past kRegionColumns.
        const int column = static_cast<int>(i) / kRowsPerColumn;
        const int row = static_cast<int>(i) % kRowsPerColumn;
        button->set_top_left(kRegionColumns[column],
                             kFirstRowTop + kRowStep * static_cast<float>(row));
        button->on_click = [this, &b] { choose(b); };
    }

    appkit::add_title_bar(ctx_, view, "Concentrazione Pollini", kTitleSize);
    auto back = appkit::add_back_button(ctx_, view, kMapBack);
    back->on_click = [this] {
        ctx_.play(ctx_.sounds.button);
        go(ctx_, kBackToModeChoice);
    };

    // A short screen starts the map a little further up, nearer the title bar.
    if (d.metrics().pixel_height <= kShortScreenPixels) {
        // The animation may still be running when the view is discarded. A weak pointer doesn't
        // keep the area alive, and once it is gone the callback returns false and ends.
        std::weak_ptr<ScrollArea> area = scroll;
        // The -1 marks an animation that has not ticked yet. The first tick stores its own time,
        // so the movement is measured from there and not from the build.
        auto start = std::make_shared<int64_t>(-1);
        rt.loop.animate([area, start](int64_t now) {
            auto a = area.lock();
            if (!a) return false;
            if (*start < 0) *start = now;
            // Progress is capped at 1: 50 ms gives 0.5 and a scroll of 10, while a late tick at
            // 130 ms still lands exactly on 20 and is the last.
            const float t = std::min(
                1.f, static_cast<float>(now - *start) / static_cast<float>(kShortScreenScrollMs));
            a->scroll_to(kShortScreenScroll * t);
            return t < 1;
        });
    }
}

// Name and code are both set before the move, because the board asks for the code and shows the
// name.
void RegionMapScreen::choose(const RegionButton& button) {
    ctx_.play(ctx_.sounds.button);
    choice_.region_name = button.nome;
    // The lookup is by exact name, so a button's nome has to be spelled as in the region table
    // ("Emilia Romagna", without a hyphen). A name that isn't found gives an empty code, which
    // also replaces the code of an earlier choice.
    const Regione* r = regione_esatta(button.nome);
    choice_.region_code = r ? std::string(r->sigla) : std::string();
    go(ctx_, kToBoard);
}

}  // namespace pollen
