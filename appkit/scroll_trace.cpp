// The scroll areas' console lines.
#include "appkit/scroll_trace.h"

namespace appkit {

using platform::ScrollEvent;

// Each event prints at most one fixed line, and the context is used only for its console.
void trace_scroll(AppContext& ctx, const ScrollEvent& ev) {
    switch (ev.kind) {
        case ScrollEvent::Kind::Began:
            ctx.print("Began");
            break;
        case ScrollEvent::Kind::Moved:
            ctx.print("Moved");
            break;
        case ScrollEvent::Kind::Ended:
            ctx.print("Ended");
            break;
        // The direction picks the edge named: "up" prints the top limit, "down" the bottom. A
        // direction other than these four prints nothing.
        case ScrollEvent::Kind::LimitReached:
            if (ev.direction == "up") ctx.print("Reached Top Limit");
            if (ev.direction == "down") ctx.print("Reached Bottom Limit");
            if (ev.direction == "left") ctx.print("Reached Left Limit");
            if (ev.direction == "right") ctx.print("Reached Right Limit");
            break;
    }
}

}  // namespace appkit
