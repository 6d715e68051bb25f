// The pollen board's build, refresh passes and leaving.
#include "pollen/board_screen.h"

#include "appkit/frame.h"
#include "appkit/scroll_trace.h"
#include "platform/widget/scroll_area.h"
#include "pollen/client.h"
#include "pollen/moves.h"
#include "pollen/row_pass.h"

namespace pollen {

using namespace platform;

namespace {

constexpr float kBarHeight = 60;
constexpr float kContentHeight = 568;
constexpr float kDotSize = 20;
constexpr float kSignSize = 25;
constexpr int64_t kPassIntervalMs = 250;
constexpr int kPasses = 3;
constexpr appkit::ButtonPlace kBoardBack{5, 4, 60, 50};

// The three title lines: centre y, bold size.
struct Line {
    float centre_y;
    float size;
};
constexpr std::array<Line, 3> kLines = {{{12, 16}, {30, 14}, {48, 13}}};

}  // namespace

BoardScreen::~BoardScreen() {
    stop();
}

void BoardScreen::build(Group& view) {
    auto& rt = ctx_.rt;
    const auto& d = rt.display;
    forget_view();
    view_ = &view;

    // The scroll area, the table's artwork and the 77 row images, all hidden. The area runs
    // from the screen's top, under the title bar, to the tab bar, so the legend under the table
    // scrolls into view above the tab bar.
    auto scroll = view.add(std::make_shared<ScrollArea>(rt.loop, rt.clock, d.content_width(),
                                                        appkit::tab_bar_top(ctx_)));
    scroll->id = "scroll";
    scroll->set_top_left(0, 0);
    scroll->listener = [this](const ScrollEvent& ev) { appkit::trace_scroll(ctx_, ev); };
    auto& content = scroll->content();
    auto table = content.add(d.new_image("assets/Regioni.jpg", d.content_width(), kContentHeight));
    table->id = "Regioni";
    table->set_top_left(0, 0);
    auto image = [&](const std::string& path, const std::string& id, float size, float centre_x,
                     float top) {
        auto img = content.add(d.new_image(path, size, size));
        img->id = id;
        img->set_top_left(centre_x - size / 2, top);
        img->visible = false;
        return img;
    };
    for (size_t k = 0; k < kTaxa; ++k) {
        const std::string taxon = kTaxonNames[k];
        auto& row = rows_[k];
        for (size_t c = 0; c < kDotCentres.size(); ++c)
            row.dots[c] = image("assets/pallino.png", taxon + "_" + std::to_string(c), kDotSize,
                                kDotCentres[c], kRowTops[k]);
        row.rising =
            image("assets/freccia_su.png", taxon + "_su", kSignSize, kSignCentre, kRowTops[k]);
        row.falling =
            image("assets/freccia_giu.png", taxon + "_giu", kSignSize, kSignCentre, kRowTops[k]);
        row.steady =
            image("assets/uguale.png", taxon + "_uguale", kSignSize, kSignCentre, kRowTops[k]);
    }

    // The title bar and its three lines: the title, the region, the week (waiting for now).
    appkit::add_title_band(ctx_, view, kBarHeight);
    set_line(0, "Concentrazione Pollini");
    set_line(1, "");
    set_line(2, kWaitingLine);

    // The request for the chosen region's report, and the region's name on the second line.
    arrive();

    // The back button, to the mode choice.
    auto back = appkit::add_back_button(ctx_, view, kBoardBack);
    back->on_click = [this] {
        ctx_.play(ctx_.sounds.release);
        go(ctx_, kBackToModeChoice);
    };
}

void BoardScreen::enter() {
    // A view kept from an earlier visit (a screen that does not discard the board led here) shows
    // the region set now, as a new one does.
    if (!arrived_) arrive();
}

void BoardScreen::arrive() {
    arrived_ = true;
    // Nothing of an earlier visit's report: the rows empty, the week line waiting.
    for (auto& row : rows_) {
        for (auto& dot : row.dots) dot->visible = false;
        row.rising->visible = row.falling->visible = row.steady->visible = false;
    }
    set_line(2, kWaitingLine);
    request_ = request_report(ctx_, choice_, [this](std::optional<PollenReport> report) {
        if (!report) {
            report_.clear();
            return;
        }
        report_ = std::move(*report);
        start_refresh();
    });
    set_line(1, choice_.region_name.value_or(""));
    ctx_.rt.stage.mark_dirty();
}

void BoardScreen::set_line(size_t index, const std::string& text) {
    if (lines_[index]) {
        if (lines_[index]->set_text(text)) ctx_.rt.stage.mark_dirty();
        return;
    }
    const auto& d = ctx_.rt.display;
    auto line = view_->add(
        d.new_embossed_text(text, TextStyle{FontStyle::Bold, kLines[index].size,
                                            Color{255, 255, 255, 255}, TextAlign::Center}));
    line->id = "riga" + std::to_string(index + 1);
    line->x = d.center_x();
    line->y = kLines[index].centre_y;
    lines_[index] = line;
}

void BoardScreen::start_refresh() {
    if (refresh_timer_) loop_.cancel(*refresh_timer_);
    passes_left_ = kPasses;
    refresh_timer_ = loop_.every(kPassIntervalMs, [this] {
        refresh_pass();
        if (--passes_left_ <= 0 && refresh_timer_) {
            loop_.cancel(*refresh_timer_);
            refresh_timer_.reset();
        }
    });
}

void BoardScreen::refresh_pass() {
    const auto& report = report_;
    for (size_t k = 0; k < kTaxa; ++k) {
        auto& row = rows_[k];
        const auto column = level_column(report.livello[k]);
        for (size_t c = 0; c < row.dots.size(); ++c)
            row.dots[c]->visible = column && static_cast<size_t>(*column) == c;
        const auto sign = trend_sign(report.trend[k]);
        row.rising->visible = sign == TrendSign::Rising;
        row.falling->visible = sign == TrendSign::Falling;
        row.steady->visible = sign == TrendSign::Steady;
    }
    set_line(2, report.settimana.value_or(""));
}

void BoardScreen::stop() {
    request_.cancel();
    if (refresh_timer_) loop_.cancel(*refresh_timer_);
    refresh_timer_.reset();
}

void BoardScreen::destroy() {
    stop();
    forget_view();
}

void BoardScreen::forget_view() {
    view_ = nullptr;
    rows_ = {};
    lines_ = {};
}

void BoardScreen::exit() {
    // Nothing that comes later touches the board: the request and the passes end here, and the
    // next entry asks again.
    stop();
    arrived_ = false;
    report_.clear();
    appkit::AppScreen::exit();
}

}  // namespace pollen
