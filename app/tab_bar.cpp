/*
 * Builds the tab bar from a fixed table and puts it in the stage's front layer. Each table row
 * becomes a tab whose handler plays the tick, requests the row's screen and reports whether that
 * screen was available. The handlers keep a reference to the app context, so the context must
 * outlive the bar.
 */
#include "app/tab_bar.h"

#include <vector>

#include "appkit/frame.h"
#include "appkit/screen_ids.h"

namespace app {

using namespace appkit;
using namespace platform;

namespace {

// One row of the bar: the pictures for its two states and the screen it requests.
struct Tab {
    const char* id;
    const char* label;
    const char* icon;
    const char* icon_on;
    const char* opens;
    float label_dx;
};

// Row order is tab order, since the specs are pushed in the order they are read here.
const std::vector<Tab>& tabs() {
    static const std::vector<Tab> table = {
        {"tab_info", "Info page", "assets/info.png", "assets/info_on.png", screen::kInfo, 0},
        {"tab_autovaluta", "Autovaluta", "assets/autovaluta.png", "assets/autovaluta_on.png",
         screen::kFirstQuestion, 0},
        {"tab_rischio", "Rischio futuro", "assets/rischio.png", "assets/rischio_on.png",
         screen::kValuta, 0},
        {"tab_memo", "Memo terap.", "assets/memo.png", "assets/memo_on.png", screen::kNotifica, 2},
    };
    return table;
}

}  // namespace

std::shared_ptr<TabBar> build_tab_bar(AppContext& ctx) {
    auto& rt = ctx.rt;
    TabBarStyle style;
    style.background = "assets/tab_bar_fondo.png";
    style.highlight_left = "assets/tab_left.png";
    style.highlight_middle = "assets/tab_middle.png";
    style.highlight_right = "assets/tab_right.png";
    style.frame_width = 20;
    style.frame_height = appkit::kTabBarHeight;
    style.height = appkit::kTabBarHeight;
    style.icon_size = 32;
    style.label = TextStyle{FontStyle::Bold, 9, Color{255, 255, 255, 255}, TextAlign::Center};
    style.label_raise = 3;

    std::vector<TabSpec> specs;
    for (const auto& t : tabs()) {
        // Each handler captures its own copy of the target, so it does not depend on the loop
        // variable after the loop ends.
        std::string target = t.opens;
        specs.push_back({t.id, t.label, t.icon, t.icon_on, t.label_dx, [&ctx, target] {
                             // The tick sounds for every press that reaches this handler, even
                             // when the target is unavailable.
                             ctx.play(ctx.sounds.tick);
                             // A screen not built yet leaves everything as it was, the highlight
                             // included; the request itself says so on the console.
                             const bool opens = ctx.rt.scenes.available(target);
                             // Availability is read before this call, so the value returned
                             // describes the moment of the press and not the state after the
                             // request.
                             ctx.rt.scenes.show(target);
                             return opens;
                         }});
    }
    auto bar = std::make_shared<TabBar>(rt.display, style, std::move(specs), 0,
                                        rt.display.content_width());
    bar->id = "tabBar";
    // The same height at which the scrolling pages end, so the bar and the page's foot meet
    // without overlapping.
    bar->set_top_left(0, appkit::tab_bar_top(ctx));
    rt.stage.front().insert(bar);
    return bar;
}

}  // namespace app
