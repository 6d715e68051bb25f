#include "selftest/zona_screen.h"

#include <cstdio>

#include "appkit/frame.h"
#include "selftest/moves.h"
#include "selftest/zones.h"

namespace selftest {

using namespace appkit;
using namespace platform;

namespace {

// The zone's picture: an object id, the same word as the screen's.
constexpr const char* kPictureId = "zona";

// The local calendar date as the archive stores it: "DD MM YYYY".
std::string archive_date(int64_t epoch_seconds) {
    const LocalDate d = local_date(epoch_seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%02d %02d %04d", d.day, d.month, d.year);
    return text;
}

}  // namespace

void ZonaScreen::build(Group& view) {
    // The zone of the total, which already holds the last question's answer.
    const Zone& zone = zone_for(test_.total);
    // Its picture, the title bar and the back button.
    const auto& d = ctx_.rt.display;
    auto picture = view.add(d.new_image(zone.image, d.content_width(),
                                        static_cast<float>(ctx_.device().layout_height)));
    picture->id = kPictureId;
    picture->x = d.center_x();
    picture->y = d.center_y();
    add_title_bar(ctx_, view, "Esito");
    add_back_button(ctx_, view)->on_click = [this] {
        ctx_.play(ctx_.sounds.button);
        go(ctx_, kResultToNewTest);
    };
    // The result and the moment of the test; then the app arms the re-test reminder from what is
    // stored now.
    store(zone.text);
    if (result_stored_) result_stored_();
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
    ctx_.trace("Totale:", std::to_string(test_.total));
    test_.end();
}

}  // namespace selftest
