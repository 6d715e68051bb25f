/*
 * Turns a change of a field's text into keystrokes, and a field's frame into a place on the page.
 * The edit side compares two UTF-8 strings byte by byte, pulls the shared start and end back to
 * whole characters, and replays what lies between as keys and one piece of text. The box side goes
 * from device pixels to CSS pixels. Both work from their arguments alone and keep no state.
 */
#include "platform/backend/text_overlay.h"

#include <algorithm>

#include "platform/core/utf8.h"

namespace platform {

namespace {

InputEvent key(SDL_Keycode code) {
    InputEvent ev{InputEvent::Kind::Key};
    ev.key = code;
    return ev;
}

size_t characters(const std::string& text, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to; i = next_character(text, i)) ++n;
    return n;
}

// Whether byte i of text starts a character (or is its end).
bool at_character(const std::string& text, size_t i) {
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

}  // namespace

std::vector<InputEvent> edits_between(const std::string& before, const std::string& after) {
    std::vector<InputEvent> out;
    if (before == after) return out;
    // The tail may use only bytes the head left over. From "aa" to "aaa" the head takes 2, the
    // tail 0, and one "a" is typed; overlapping counts would make the lengths below wrap around.
    const size_t shortest = std::min(before.size(), after.size());
    size_t head = 0;
    while (head < shortest && before[head] == after[head]) ++head;
    // A character both share only in part (é and è share their first byte) is a changed one.
    while (head > 0 && !(at_character(before, head) && at_character(after, head))) --head;
    size_t tail = 0;
    while (tail < shortest - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // Characters can also share just their last byte: é (C3 A9) and © (C2 A9) give a tail of 1,
    // taken back to 0.
    while (tail > 0 && !(at_character(before, before.size() - tail) &&
                         at_character(after, after.size() - tail)))
        --tail;
    // End gives the Left count a known start. "cat" to "cart" has head 2 and tail 1: End, one
    // Left, no Backspace, then "r".
    out.push_back(key(SDLK_END));
    const size_t kept_end = before.size() - tail;
    for (size_t n = characters(before, kept_end, before.size()); n > 0; --n)
        out.push_back(key(SDLK_LEFT));
    for (size_t n = characters(before, head, kept_end); n > 0; --n)
        out.push_back(key(SDLK_BACKSPACE));
    // A pure deletion sends no text event.
    if (after.size() - tail > head) {
        InputEvent typed{InputEvent::Kind::Text};
        typed.text = after.substr(head, after.size() - tail - head);
        out.push_back(std::move(typed));
    }
    return out;
}

std::optional<OverlayBox> overlay_box(const SDL_Rect& area, const TextInputContent& content,
                                      const DisplayMetrics& metrics,
                                      const CanvasPlacement& canvas) {
    if (canvas.pixel_width <= 0 || canvas.pixel_height <= 0 || canvas.width <= 0 ||
        canvas.height <= 0)
        return std::nullopt;
    // CSS pixels for one device pixel: a canvas 400 wide holding 1200 pixels gives 1/3.
    const float css_x = canvas.width / static_cast<float>(canvas.pixel_width);
    const float css_y = canvas.height / static_cast<float>(canvas.pixel_height);
    const float inset_x = content.inset * metrics.scale_x;
    const float inset_y = content.inset * metrics.scale_y;
    OverlayBox box;
    box.left = canvas.left + (static_cast<float>(area.x) + inset_x) * css_x;
    box.top = canvas.top + (static_cast<float>(area.y) + inset_y) * css_y;
    // Insets wider than the frame give a zero size, not a negative one.
    box.width = std::max(0.f, static_cast<float>(area.w) - 2 * inset_x) * css_x;
    box.height = std::max(0.f, static_cast<float>(area.h) - 2 * inset_y) * css_y;
    box.font_px = content.style.size * metrics.scale_y * css_y;
    // The box already starts inside the inset, so only the rest of the padding remains.
    box.padding_px = std::max(0.f, content.padding - content.inset) * metrics.scale_x * css_x;
    return box;
}

#ifndef __EMSCRIPTEN__
// The desktop's keyboard types into the field itself (SDL's text input).
std::unique_ptr<TextOverlay> make_text_overlay() {
    return nullptr;
}
#endif

}  // namespace platform
