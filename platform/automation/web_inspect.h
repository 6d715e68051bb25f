// What a page's scripts may read of the app in a browser: window.respirello.dump() (the display
// tree as the driver's dump command writes it, in content units), window.respirello.state(NAME)
// (the value expect-state reads), window.respirello.notifications() (the badge, the pending and
// the delivered notifications), window.respirello.metrics() (how content units lie on the
// canvas) and window.respirello.point(X, Y) (a content point as a point of the page, in CSS
// pixels). The tests in a real browser find what to touch through it (tests/web/).
#pragma once

#include "platform/host.h"

namespace platform {

// Installs window.respirello on the page for the host's launches; the host must outlive the page
// (a page's main() never returns). Does nothing outside a browser.
void inspect_from_page(Host& host);

}  // namespace platform
