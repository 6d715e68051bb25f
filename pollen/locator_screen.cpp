// The position locator's build, attempts, answers and leaving.
#include "pollen/locator_screen.h"

#include "appkit/frame.h"
#include "pollen/moves.h"
#include "pollen/regioni.h"

namespace pollen {

using namespace platform;

namespace {

constexpr float kBarHeight = 44;
constexpr appkit::ButtonPlace kLocatorBack{5, 2, 50, 40};
constexpr float kRetryWidth = 240, kRetryHeight = 40;
constexpr Color kRetryTop{52, 112, 196, 255}, kRetryBottom{22, 70, 150, 255};

struct Line {
    const char* text;
    float centre_y;
    float size;
};
constexpr Line kLines[] = {{"Brezzolina", 15.4f, 14}, {"Calcolo posizione", 33.4f, 12}};

}  // namespace

LocatorScreen::~LocatorScreen() {
    stop();
}

void LocatorScreen::init() {
    // The first showing in a run starts with no region chosen.
    choice_.region_name = "";
    choice_.region_code = "";
}

void LocatorScreen::build(Group& view) {
    auto& rt = ctx_.rt;
    const auto& d = rt.display;
    appkit::add_generic_background(ctx_, view);

    map_ = view.add(
        std::make_shared<geo::MapView>(rt.loop, rt.stage, rt.position, kMapWidth, kMapHeight));
    map_->id = "mappa";
    map_->x = d.center_x();
    map_->y = d.center_y() - kMapAboveMiddle;
    map_->set_map_type(geo::MapType::Standard);
    map_->set_center(kFirstCentre);

    auto label = d.new_embossed_text(
        kRetryLabel,
        TextStyle{FontStyle::Regular, 16, Color{255, 255, 255, 255}, TextAlign::Center});
    button2_ = view.add(std::make_shared<TextButton>(label, kRetryWidth, kRetryHeight));
    // A blue ground under the white label, so it reads as a button on the pale background.
    auto ground = d.new_rect(kRetryWidth, kRetryHeight, kRetryTop, kRetryBottom);
    ground->anchor_x = 0.5f;
    ground->anchor_y = 0.5f;
    button2_->insert_at(0, ground);
    button2_->id = "aggiorna";
    button2_->x = d.center_x();
    button2_->y = kRetryHiddenY;
    button2_->on_click = [this] { attempt(); };

    appkit::add_title_band(ctx_, view, kBarHeight);
    for (const auto& l : kLines) {
        auto line = view.add(d.new_embossed_text(
            l.text,
            TextStyle{FontStyle::Bold, l.size, Color{255, 255, 255, 255}, TextAlign::Center}));
        line->x = d.center_x();
        line->y = l.centre_y;
    }
    auto back = appkit::add_back_button(ctx_, view, kLocatorBack);
    back->on_click = [this] {
        ctx_.play(ctx_.sounds.release);
        go(ctx_, kBackToModeChoice);
    };

    arrive();
}

void LocatorScreen::enter() {
    // A view kept from an earlier visit (a screen that does not discard the locator led here)
    // tries again, as a new one does.
    if (!arrived_) arrive();
}

void LocatorScreen::arrive() {
    arrived_ = true;
    if (button2_ && button2_->y != kRetryHiddenY) {
        button2_->y = kRetryHiddenY;
        ctx_.rt.stage.mark_dirty();
    }
    // One attempt, once, unless the screen is left before.
    timer_ = loop_.after(kLocateAfterMs, [this] {
        timer_.reset();
        attempt();
    });
}

void LocatorScreen::attempt() {
    if (!map_) return;  // no map view: nothing happens
    // A new attempt drops what an earlier one still waits for.
    map_->cancel_requests();
    map_->request_location([this](const geo::LocationAnswer& a) { located(a); });
}

void LocatorScreen::located(const geo::LocationAnswer& answer) {
    if (!answer) {
        ctx_.rt.alerts.show(kNoLocationTitle, kNoLocationMessage);
        show_retry();
        return;
    }
    found_ = *answer;
    map_->set_region({*found_, kFoundSpan}, true);
    map_->nearest_address(*found_, [this](const geo::AddressAnswer& a) { addressed(a); });
}

void LocatorScreen::addressed(const geo::AddressAnswer& answer) {
    if (!answer) {
        ctx_.rt.alerts.show(kGeocodeErrorTitle, answer.error());
        return;
    }
    if (!answer->has_region()) {
        // Outside Italy there is no region to ask the service for: the map screen is the way.
        ctx_.rt.alerts.show(kNoLocationTitle, kAbroadMessage);
        show_retry();
        return;
    }
    // The geocoder writes official names ("Emilia-Romagna"); the table's name and code are what
    // the board shows and asks for, and a name of no region leaves no earlier code behind.
    const RegioneScelta chosen = regione_da_indirizzo(answer->region);
    choice_.region_name = chosen.regione_scelta;
    choice_.region_code = chosen.sigla_regione;
    go(ctx_, kToBoard);
}

void LocatorScreen::show_retry() {
    if (!button2_) return;
    button2_->x = ctx_.rt.display.center_x();
    button2_->y = kRetryY;
    ctx_.rt.stage.mark_dirty();
}

void LocatorScreen::stop() {
    if (timer_) loop_.cancel(*timer_);
    timer_.reset();
    if (map_) map_->cancel_requests();
}

void LocatorScreen::exit() {
    // Nothing that comes later acts for a screen that was left; the next entry tries anew.
    stop();
    arrived_ = false;
    appkit::AppScreen::exit();
}

}  // namespace pollen
