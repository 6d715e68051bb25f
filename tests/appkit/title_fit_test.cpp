// Where a title goes beside a back button: left as centred when it is clear of the button, moved
// right just enough when it would run into it, and drawn smaller in the middle of the room when
// even moved it would run past the bar's end.
#include <gtest/gtest.h>

#include "appkit/frame.h"

namespace {

TEST(TitleFit, MovesClearOfTheBackButtonOrShrinksIntoTheRoom) {
    struct Case {
        const char* what;
        float ink_left, ink_right;  // the title's ink when centred
        float shift, scale;
    };
    // The room of a 50-unit-wide button at 5 on a 320-unit bar: 63 to 312, its middle 187.5.
    const float room_left = 55 + appkit::kTitleClearance,
                room_right = 320 - appkit::kTitleClearance;
    const Case cases[] = {
        {"clear of the button", 70, 250, 0, 1},
        {"just clear", 63, 257, 0, 1},
        {"into the button", 52.75f, 267.25f, 10.25f, 1},
        {"moved, just reaches the end", 40, 289, 23, 1},
        {"too long to move", 20, 300, 27.5f, 249.f / 280.f},
        {"wider than the bar", -10, 330, 27.5f, 249.f / 340.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fit = appkit::fit_title(c.ink_left, c.ink_right, room_left, room_right);
        EXPECT_FLOAT_EQ(fit.shift, c.shift);
        EXPECT_FLOAT_EQ(fit.scale, c.scale);
        // Wherever it goes, the title's ink lies within the room.
        const float centre = (c.ink_left + c.ink_right) / 2 + fit.shift;
        const float half = (c.ink_right - c.ink_left) * fit.scale / 2;
        EXPECT_GE(centre - half, room_left - 1e-3f);
        EXPECT_LE(centre + half, room_right + 1e-3f);
    }
}

}  // namespace
