// The pollen board `manuale`: the week's pollen report of one region as eleven rows of a level
// dot in one of four columns and a trend sign, over the table's artwork in a scroll area, under a
// title bar of three lines. Every arrival, on a view built anew or kept from before, sends one
// request for the region set then and fills the table in three refresh passes after a good reply;
// leaving it makes the report absent, and nothing that comes later (the reply, a pass) touches it.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "appkit/app_screen.h"
#include "platform/net/http_client.h"
#include "pollen/pollen_choice.h"
#include "pollen/pollen_report.h"

namespace pollen {

// The board's rows, in the taxa's order: the top edge of each row's images.
inline constexpr std::array<float, kTaxa> kRowTops = {124, 156, 191, 227, 261, 297,
                                                      330, 365, 400, 435, 470};
// The centres of the four level dots (levels 0 to 3) and of the trend signs.
inline constexpr std::array<float, 4> kDotCentres = {125, 155, 187, 220};
inline constexpr float kSignCentre = 270;

inline constexpr const char* kWaitingLine = "Connessione al server...";

class BoardScreen final : public appkit::AppScreen {
  public:
    BoardScreen(appkit::AppContext& ctx, const PollenChoice& choice)
        : appkit::AppScreen(ctx), loop_(ctx.rt.loop), choice_(choice) {}
    ~BoardScreen() override;
    void build(platform::Group& view) override;
    void enter() override;
    void exit() override;
    // The view is gone (the screen object stays for the next build): forget its nodes.
    void destroy() override;

    // The report of this visit's good reply; absent before one, after a refusal and once the
    // board is left.
    const PollenReport& report() const { return report_; }

  private:
    struct Row {
        std::array<std::shared_ptr<platform::Image>, 4> dots;
        std::shared_ptr<platform::Image> rising, falling, steady;
    };
    // The schedule the client starts after a good reply: three passes, 250 ms apart.
    // An arrival: the rows emptied, the region's name, the week line waiting and the request for
    // the region set now. Made as the view is built, and on entering a view kept from before.
    void arrive();
    void start_refresh();
    void refresh_pass();
    void stop();
    void forget_view();
    void set_line(size_t index, const std::string& text);

    // The launch's loop, which outlives the screen (the app's context may not, at the end).
    platform::EventLoop& loop_;
    const PollenChoice& choice_;
    PollenReport report_;
    platform::Group* view_ = nullptr;
    std::array<Row, kTaxa> rows_;
    std::array<std::shared_ptr<platform::Text>, 3> lines_;
    platform::HttpRequest request_;
    std::optional<platform::TimerId> refresh_timer_;
    int passes_left_ = 0;
    // This visit has asked for its region.
    bool arrived_ = false;
};

}  // namespace pollen
