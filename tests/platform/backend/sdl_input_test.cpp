// The window's events as the platform's: the left button is the finger, hovering and other buttons
// are nothing, text is kept only when it is UTF-8, an exposed window asks for a redraw.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/backend/sdl_input.h"

namespace {

using namespace platform;

SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event text(Uint32 type, const char* bytes) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTINPUT) {
        std::strncpy(e.text.text, bytes, sizeof e.text.text - 1);
    } else {
        std::strncpy(e.edit.text, bytes, sizeof e.edit.text - 1);
        e.edit.start = 2;
        e.edit.length = -4;  // nonsense from outside is bounded
    }
    return e;
}

TEST(SdlInput, TheLeftButtonIsTheFingerAndNothingElseIs) {
    SdlInput input;
    const SDL_Event events[] = {
        mouse(SDL_MOUSEMOTION, 1, 1),                        // hovering: nothing
        mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT),  // another button: nothing
        mouse(SDL_MOUSEBUTTONDOWN, 10, 20),                  // Began
        mouse(SDL_MOUSEBUTTONDOWN, 11, 21),                  // a second press while down: nothing
        mouse(SDL_MOUSEMOTION, 30, 40),                      // Moved
        mouse(SDL_MOUSEBUTTONUP, 30, 40, SDL_BUTTON_RIGHT),  // nothing
        mouse(SDL_MOUSEBUTTONUP, 31, 41),                    // Ended
        mouse(SDL_MOUSEBUTTONUP, 31, 41),                    // no finger: nothing
        mouse(SDL_MOUSEMOTION, 50, 50),                      // hovering again: nothing
    };
    std::vector<std::tuple<TouchPhase, float, float>> got;
    for (const auto& e : events)
        if (auto ev = input.translate(e)) {
            ASSERT_EQ(ev->kind, InputEvent::Kind::Touch);
            got.emplace_back(ev->phase, ev->px, ev->py);
        }
    EXPECT_EQ(got,
              (std::vector<std::tuple<TouchPhase, float, float>>{{TouchPhase::Began, 10, 20},
                                                                 {TouchPhase::Moved, 30, 40},
                                                                 {TouchPhase::Ended, 31, 41}}));
    EXPECT_FALSE(input.finger_down());
}

TEST(SdlInput, TextAndCompositionAreKeptOnlyWhenUtf8) {
    SdlInput input;
    auto typed = input.translate(text(SDL_TEXTINPUT, "\xC3\xA8"));  // è
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->kind, InputEvent::Kind::Text);
    EXPECT_EQ(typed->text, "\xC3\xA8");
    EXPECT_FALSE(input.translate(text(SDL_TEXTINPUT, "\xC3")));  // cut in the middle
    auto composing = input.translate(text(SDL_TEXTEDITING, "ka"));
    ASSERT_TRUE(composing);
    EXPECT_EQ(composing->kind, InputEvent::Kind::Editing);
    EXPECT_EQ(composing->edit_start, 2);
    EXPECT_EQ(composing->edit_length, 0);
}

TEST(SdlInput, ExposedOrResizedWindowAsksForARedrawAndRepeatsAreDropped) {
    SdlInput input;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_TRUE(input.translate(e));
    EXPECT_EQ(input.translate(e)->kind, InputEvent::Kind::Redraw);
    e.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_FALSE(input.translate(e));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    key.key.keysym.mod = KMOD_LCTRL;
    auto ev = input.translate(key);
    ASSERT_TRUE(ev);
    KeyEvent k = key_event_of(*ev);
    EXPECT_EQ(k.key, Key::Backspace);
    EXPECT_TRUE(k.ctrl);
    EXPECT_FALSE(k.alt);
    key.key.repeat = 1;
    EXPECT_FALSE(input.translate(key));
}

TEST(Utf8, WellFormedOnly) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"Ora Terapia!", true},
        {"\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80", true},  // è € 😀
        {"\xC3", false},                                   // cut short
        {"\xE2\x82", false},
        {"\x80", false},              // a continuation byte alone
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong, three bytes
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xFF", false},
        {"a\xC3(b", false},  // a lead byte followed by no continuation
    };
    for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
