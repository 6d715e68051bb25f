// The listener the app's scroll areas share: it writes their touch phases and the limits reached
// to the console.
#pragma once

#include "appkit/context.h"
#include "platform/widget/scroll_area.h"

namespace appkit {

void trace_scroll(AppContext& ctx, const platform::ScrollEvent& ev);

}  // namespace appkit
