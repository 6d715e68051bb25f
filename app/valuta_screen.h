// The two future-risk pages: a picture below the title bar and a button to the other page.
#pragma once

#include <string>

#include "appkit/app_screen.h"

namespace app {

struct RiskPage {
    const char* id;
    std::string title;
    std::string image;
    bool forward;  // a forward button (else a back button)
    appkit::Move leads_to;
};

const RiskPage& valuta_page();
const RiskPage& valuta2_page();

class RiskPageScreen final : public appkit::AppScreen {
  public:
    RiskPageScreen(appkit::AppContext& ctx, const RiskPage& page)
        : appkit::AppScreen(ctx), page_(page) {}
    void build(platform::Group& view) override;

  private:
    const RiskPage& page_;
};

}  // namespace app
