/*
 * Builds the first-start notice and holds the app back until it is accepted. build() puts a scroll
 * area with the notice picture, caption, check box and button on the stage; the box's callback
 * records its state in ticked_, and the button runs forward(). That either shows a refusal and
 * leaves everything in place, or takes the gate down, stores the flag and calls accepted_. The
 * callbacks capture this, so the object must outlive its widgets.
 */
#include "app/privacy_gate.h"

#include "app/scroll_page_screen.h"
#include "appkit/device_rules.h"

namespace app {

using namespace appkit;
using namespace platform;

namespace {
constexpr const char* kCaption = "assets/Comfermo.png";
constexpr const char* kBoxOff = "assets/checkbox_off.png";
constexpr const char* kBoxOn = "assets/checkbox_on.png";
constexpr const char* kForward = "assets/avanti_.png";
constexpr const char* kForwardPressed = "assets/avanti_over_.png";
}  // namespace

std::vector<std::string> PrivacyGate::pictures() {
    // These are the constants build() draws with: a picture added there belongs here too, or its
    // absence will not stop the start.
    return {kNoticeImage, kCaption, kBoxOff, kBoxOn, kForward, kForwardPressed};
}

PrivacyGate::PrivacyGate(AppContext& ctx, std::function<void()> accepted)
    : ctx_(ctx), accepted_(std::move(accepted)) {}

void PrivacyGate::build() {
    auto& rt = ctx_.rt;
    const auto& d = rt.display;
    const auto& m = d.metrics();
    // Must be known before the scroll area below is sized from it: a layout height of 568 and a
    // correction of 88 would give a view 480 high.
    height_correction_ = delta_view_for({m.pixel_width, m.pixel_height});

    scroll_view_ = std::make_shared<ScrollArea>(
        rt.loop, rt.clock, d.content_width(),
        static_cast<float>(ctx_.device().layout_height - height_correction_));
    scroll_view_->id = "privacy-gate";
    scroll_view_->set_top_left(0, 0);
    scroll_view_->listener = [this](const ScrollEvent& ev) { trace_scroll(ctx_, ev); };
    rt.stage.screens().insert(scroll_view_);

    auto& content = scroll_view_->content();
    auto notice = content.add(d.new_image(kNoticeImage, d.content_width(), kNoticeHeight));
    notice->id = "informativa";
    notice->anchor_y = 0;
    notice->x = d.center_x();
    notice->y = 0;
    std::string line = "Immagine=";
    ctx_.print(line.append(kNoticeImage));

    auto caption = content.add(d.new_image(kCaption, 248, 50));
    caption->id = "Comfermo";
    caption->x = d.center_x() - 24;
    caption->y = 1510;

    checkbox_ = content.add(std::make_shared<CheckBox>(kBoxOff, kBoxOn, 36, false));
    checkbox_->id = "Checkbox";
    checkbox_->set_top_left(262, 1495);
    checkbox_->on_change = [this](bool on) {
        // Kept in a plain bool, so ticked() still answers after forward() has released the check
        // box.
        ticked_ = on;
        if (on) ctx_.print("OK!!");
    };

    forward_button_ =
        content.add(std::make_shared<ImageButton>(kForward, kForwardPressed, 126, 48));
    forward_button_->id = "privacy";
    forward_button_->set_top_left(d.center_x() - 62, 1550);
    forward_button_->on_click = [this] { forward(); };
}

void PrivacyGate::forward() {
    ctx_.play(ctx_.sounds.tick);
    if (!ticked_) {
        ctx_.rt.alerts.show(kGateRefusalTitle, kGateRefusalMessage);
        return;
    }
    // Keep the gate alive until this handler returns: the button being pressed is inside it.
    auto gate = scroll_view_;
    scroll_view_->remove_from_parent();
    scroll_view_.reset();
    checkbox_.reset();
    forward_button_.reset();
    // A flag that could not be written brings the notice back at the next launch: say so, once.
    if (ctx_.db && !ctx_.db->mark_privacy_read())
        if (auto fault = ctx_.db->take_write_fault())
            ctx_.rt.alerts.show(fault->title, fault->message);
    // Runs even with no database or after a failed write, so storage trouble does not keep the
    // user out.
    accepted_();
}

}  // namespace app
