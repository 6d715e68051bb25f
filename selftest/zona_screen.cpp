#include "selftest/zona_screen.h"

#include <cstdio>

#include "appkit/frame.h"
#include "selftest/zones.h"

namespace selftest {

using namespace appkit;
using namespace platform;

namespace {

// The local calendar date as the archive stores it: "DD MM YYYY".
std::string archive_date(int64_t epoch_seconds) {
    const LocalDate d = local_date(epoch_seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%02d %02d %04d", d.day, d.month, d.year);
    return text;
}

}  // namespace

void ZonaScreen::build(Group& view) {
    // 1. The zone of the total, which already holds the last question's answer.
    const Zone& zone = zone_for(ctx_.state.totale);
    // 2. Its picture, the title bar and the back button.
    const auto& d = ctx_.rt.display;
    auto picture = view.add(
        d.new_image(zone.image, d.content_width(), static_cast<float>(ctx_.state.delta_height)));
    picture->id = "zona";
    picture->x = d.center_x();
    picture->y = d.center_y();
    add_title_bar(ctx_, view, "Esito");
    add_back_button(ctx_, view)->on_click = [this] {
        ctx_.play(ctx_.sounds.button);
        ctx_.rt.scenes.show("autovaluta1", slide_right_400());
    };
    // 3.-5. The result and the moment of the test.
    store(zone.text);
    // 6. The re-test reminder, from the test just stored; 7. delivered reminders handled.
    reminders_.ricarica_4();
    reminders_.register_handler();
}

void ZonaScreen::store(const std::string& zona) {
    const int64_t now = ctx_.rt.clock.now_seconds();
    const std::string data = archive_date(now);
    // The result and the moment of the test go together, or neither does: an archived result
    // with no test row would never have its re-test reminder armed.
    const bool stored = ctx_.db && ctx_.db->store_test_result(data, zona, now);
    // The user is not interrupted, but the loss is said.
    if (!stored) ctx_.print("Impossibile memorizzare il risultato del test");
}

void ZonaScreen::exit() {
    // Instead of the usual exit line, the total; then the next test starts clean.
    ctx_.trace("Totale:", std::to_string(ctx_.state.totale));
    ctx_.state.risposta.reset();
    ctx_.state.totale = 0;
}

}  // namespace selftest
