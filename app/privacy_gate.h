// The privacy gate of the first start: the notice in a scroll area, and at its foot the
// confirmation caption, the check box and the forward button. Nothing else can be reached until
// the box is ticked and the button pressed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appkit/context.h"
#include "platform/widget/checkbox.h"
#include "platform/widget/image_button.h"
#include "platform/widget/scroll_area.h"

namespace app {

class PrivacyGate {
  public:
    // accepted runs once the notice is accepted, after the gate is gone.
    PrivacyGate(appkit::AppContext& ctx, std::function<void()> accepted);
    void build();

    // The check box is ticked.
    bool ticked() const { return ticked_; }
    // How much shorter than the layout the notice's scroll area is on this screen.
    int height_correction() const { return height_correction_; }

    // The pictures without which the notice cannot be read and accepted: an installation that
    // lacks one of them is not started.
    static std::vector<std::string> pictures();

  private:
    void forward();

    appkit::AppContext& ctx_;
    std::function<void()> accepted_;
    bool ticked_ = false;
    int height_correction_ = 0;
    std::shared_ptr<platform::ScrollArea> scroll_view_;
    std::shared_ptr<platform::CheckBox> checkbox_;
    std::shared_ptr<platform::ImageButton> forward_button_;
};

inline constexpr const char* kGateRefusalTitle = "Attenzione!";
inline constexpr const char* kGateRefusalMessage =
    "L'utilizzo della APP Respirello è subordinato all'accettazione dell'Informativa Privacy e "
    "Nota "
    "per gli Utenti.";

}  // namespace app
