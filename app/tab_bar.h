// The app's four-tab bar, built once per run and kept in front of every screen.
#pragma once

#include <memory>

#include "appkit/context.h"
#include "platform/widget/tab_bar.h"

namespace app {

std::shared_ptr<platform::TabBar> build_tab_bar(appkit::AppContext& ctx);

}  // namespace app
