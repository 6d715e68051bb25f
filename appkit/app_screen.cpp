/*
 * Discards the screens listed for this one before running its own entered() step.
 */
#include "appkit/app_screen.h"

#include "appkit/screen_names.h"

namespace appkit {

void AppScreen::enter() {
    for (const auto& other : discard_list(name_)) ctx_.rt.scenes.discard(other);
    entered();
}

}  // namespace appkit
