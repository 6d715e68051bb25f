// The app's four-tab bar, built once per run and kept in front of every screen.
#pragma once

#include <memory>

#include "app/context.h"
#include "platform/widget/tab_bar.h"

namespace app {

std::shared_ptr<platform::TabBar> build_tab_bar(AppContext& ctx);

}  // namespace app
