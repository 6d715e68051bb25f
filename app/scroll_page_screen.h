// The two long reading pages reached from the cover, the presentation and the privacy notice:
// a picture in a scroll area under the title bar, a back button, and a double tap on the picture
// that leads back.
#pragma once

#include <optional>
#include <string>

#include "appkit/app_screen.h"
#include "appkit/scroll_trace.h"
#include "platform/widget/scroll_area.h"

namespace app {

struct ScrollPage {
    const char* id;
    std::string image;
    float image_height;
    float scroll_top;
    appkit::Move back;        // the back button
    appkit::Move double_tap;  // a double tap on the page
    bool with_privacy_button;
};

const ScrollPage& presentazione_page();
const ScrollPage& privacy_page();

// The notice image shared by the privacy page and the privacy gate.
inline constexpr const char* kNoticeImage = "assets/informativa.jpg";
inline constexpr float kNoticeHeight = 1738;

// The scroll-area listener both the pages and the gate use (and the pollen board): the app kit's.
using appkit::trace_scroll;

class ScrollPageScreen final : public appkit::AppScreen {
  public:
    ScrollPageScreen(appkit::AppContext& ctx, const ScrollPage& page)
        : appkit::AppScreen(ctx), page_(page) {}
    void build(platform::Group& view) override;

  private:
    const ScrollPage& page_;
};

}  // namespace app
