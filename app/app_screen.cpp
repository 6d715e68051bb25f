/*
 * Drops the scenes listed for this screen before its own entry hook runs.
 */
#include "app/app_screen.h"

#include "app/screen_names.h"

namespace app {

void AppScreen::enter() {
    for (const auto& other : discard_list(name_)) ctx_.rt.scenes.discard(other);
    entered();
}

}  // namespace app
