// Touches and the mouse as the one finger: the first finger is followed in device pixels, other
// fingers and the mouse are ignored while it is down, the mouse SDL makes up from a touch is never
// taken, and the mouse is the finger again once no finger is down.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/backend/sdl_fingers.h"

namespace {

using namespace platform;

// Hand-made SDL events go in order through one SdlFingers, and the touches that come out are
// compared with a written list. finger and mouse build the events, and touches_of feeds them to
// translate and gathers the answers. An SdlFingers remembers what is down from one event to the
// next, so the order within a list is part of each case. The last test calls translate directly,
// since it looks at kinds other than touches.
constexpr int kWidth = 640, kHeight = 1136;

// SDL gives a finger's place as fractions of the window, 0 to 1, so x 0.25 on a width of 640 must
// come out as 160. The touch device is the same for every event: two fingers differ only by id.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Coordinates here are whole pixels, expected back unscaled, unlike a finger's. Passing
// SDL_TOUCH_MOUSEID as which marks the event as one SDL made from a touch; the default 0 stands
// for a real mouse.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

using Touches = std::vector<std::tuple<TouchPhase, float, float>>;

// An event translated to nothing adds no entry, so one wrongly let through shows as an extra touch
// in the list. The caller owns the SdlFingers, whose state outlives the call.
Touches touches_of(SdlFingers& fingers, const std::vector<SDL_Event>& events) {
    Touches got;
    for (const auto& e : events)
        if (auto ev = fingers.translate(e, kWidth, kHeight)) {
            EXPECT_EQ(ev->kind, InputEvent::Kind::Touch);
            got.emplace_back(ev->phase, ev->px, ev->py);
        }
    return got;
}

struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    Touches expected;
};

TEST(SdlFingers, OneTouchIsOneFingerInDevicePixels) {
    const Case cases[] = {
        {"a tap",
         {finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), finger(SDL_FINGERUP, 7, 0.25f, 0.5f)},
         {{TouchPhase::Began, 160, 568}, {TouchPhase::Ended, 160, 568}}},
        // SDL sends the mouse it makes up from a touch before the touch itself, at the window's
        // coordinates rather than the device's.
        {"a drag, and SDL's own mouse from it",
         {mouse(SDL_MOUSEBUTTONDOWN, 160, 284, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
          mouse(SDL_MOUSEMOTION, 160, 142, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f),
          mouse(SDL_MOUSEBUTTONUP, 160, 142, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERUP, 7, 0.5f, 0.25f),
          mouse(SDL_MOUSEMOTION, 300, 200, SDL_TOUCH_MOUSEID)},
         {{TouchPhase::Began, 320, 568},
          {TouchPhase::Moved, 320, 284},
          {TouchPhase::Ended, 320, 284}}},
        {"a second finger is ignored until the first lifts",
         {finger(SDL_FINGERDOWN, 1, 0.f, 0.f), finger(SDL_FINGERDOWN, 2, 1.f, 1.f),
          finger(SDL_FINGERMOTION, 2, 0.5f, 0.5f), finger(SDL_FINGERUP, 2, 0.5f, 0.5f),
          finger(SDL_FINGERUP, 1, 0.f, 1.f), finger(SDL_FINGERDOWN, 2, 1.f, 0.f)},
         {{TouchPhase::Began, 0, 0},
          {TouchPhase::Ended, 0, kHeight},
          {TouchPhase::Began, kWidth, 0}}},
        {"the mouse is ignored while a finger is down",
         {finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), mouse(SDL_MOUSEBUTTONDOWN, 10, 10),
          mouse(SDL_MOUSEMOTION, 20, 20), mouse(SDL_MOUSEBUTTONUP, 20, 20),
          finger(SDL_FINGERUP, 3, 0.5f, 0.5f)},
         {{TouchPhase::Began, 320, 568}, {TouchPhase::Ended, 320, 568}}},
        {"a finger is ignored while the mouse is down",
         {mouse(SDL_MOUSEBUTTONDOWN, 10, 20), finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f),
          finger(SDL_FINGERMOTION, 4, 0.1f, 0.1f), mouse(SDL_MOUSEMOTION, 30, 40),
          finger(SDL_FINGERUP, 4, 0.1f, 0.1f), mouse(SDL_MOUSEBUTTONUP, 30, 40)},
         {{TouchPhase::Began, 10, 20}, {TouchPhase::Moved, 30, 40}, {TouchPhase::Ended, 30, 40}}},
        {"motion and lifting of a finger never put down are nothing",
         {finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f), finger(SDL_FINGERUP, 9, 0.5f, 0.5f)},
         {}},
    };
    for (const auto& c : cases) {
        // A new one for each case: the second-finger case ends with finger 2 still down, which
        // would otherwise carry over into the next.
        SdlFingers fingers;
        // Floats are compared exactly. That holds because the fractions expected to come through
        // are 0, 0.25, 0.5 and 1, whose products with 640 and 1136 are exact; 0.1 appears only in
        // ignored events.
        EXPECT_EQ(touches_of(fingers, c.events), c.expected) << c.what;
    }
}

TEST(SdlFingers, TheMouseIsTheFingerAgainOnceTheTouchEnds) {
    SdlFingers fingers;
    // The hover at (1, 1) comes between the lift and the press, so a press wrongly left over from
    // the touch would show as an extra Moved.
    EXPECT_EQ(
        touches_of(fingers,
                   {finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), finger(SDL_FINGERUP, 5, 0.5f, 0.5f),
                    mouse(SDL_MOUSEMOTION, 1, 1),  // hovering: nothing
                    mouse(SDL_MOUSEBUTTONDOWN, 100, 200), mouse(SDL_MOUSEBUTTONUP, 101, 201)}),
        (Touches{{TouchPhase::Began, 320, 568},
                 {TouchPhase::Ended, 320, 568},
                 {TouchPhase::Began, 100, 200},
                 {TouchPhase::Ended, 101, 201}}));
}

TEST(SdlFingers, OtherEventsAreTheWindowsAsBefore) {
    SdlFingers fingers;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto ev = fingers.translate(quit, kWidth, kHeight);
    // Stops the test here if nothing came back, before the optional is read.
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->kind, InputEvent::Kind::Quit);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    ev = fingers.translate(key, kWidth, kHeight);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->kind, InputEvent::Kind::Key);
    // The key is expected as SDL's own keycode, not a translated one.
    EXPECT_EQ(ev->key, SDLK_RETURN);
}

}  // namespace
