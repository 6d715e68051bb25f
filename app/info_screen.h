// The home cover: a full-screen picture chosen by the screen's size; touching it moves on to the
// presentation as soon as the finger lands.
#pragma once

#include "app/app_screen.h"

namespace app {

class InfoScreen final : public AppScreen {
  public:
    explicit InfoScreen(AppContext& ctx) : AppScreen(ctx, "info") {}
    void build(platform::Group& view) override;

  protected:
    void entered() override;
};

}  // namespace app
