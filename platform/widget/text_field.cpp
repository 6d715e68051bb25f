/*
 * Edits one line of UTF-8 text held in text_, with caret_ as a byte offset into it and
 * composition_ kept apart until it is typed. The stage's key, text, editing and focus events
 * arrive through the handlers set in the constructor, and each handler updates that state before
 * layout redraws from it. Edits by typing or deleting go through changed, which also tells
 * on_change. Focus itself is held by the stage, not by the field.
 */
#include "platform/widget/text_field.h"

#include <algorithm>

#include "platform/core/utf8.h"

namespace platform {

namespace {
constexpr float kPadding = 6;
constexpr float kCaretWidth = 2;
const Color kBorder{150, 150, 150, 255};
const Color kFill{255, 255, 255, 255};
const Color kCaret{0x1E, 0x5E, 0xD8, 255};
}  // namespace

TextField::TextField(const Display& display, Stage& stage, float w, float h, TextStyle style,
                     std::string text)
    : display_(display), stage_(stage), style_(style), text_(std::move(text)) {
    width = w;
    height = h;
    anchor_x = anchor_y = 0;
    caret_ = text_.size();
    auto border = add(display.new_rect(w, h, kBorder));
    border->set_top_left(0, 0);
    auto fill = add(display.new_rect(w - 2, h - 2, kFill));
    fill->set_top_left(1, 1);
    inner_ = add(std::make_shared<Group>());
    inner_->set_top_left(kPadding, 0);
    // Reaches one unit past the text area on each side, because the 2 wide caret is centred on its
    // position and half of it would be cut off at either end.
    inner_->clip = Rect{-1, 1, w - 2 * kPadding + 2, h - 2};
    TextStyle left = style_;
    left.align = TextAlign::Left;
    // Left alignment is kept in style_ so that the text drawn and the widths layout measures use
    // the same style.
    style_ = left;
    shown_ = inner_->add(display.new_text(text_, style_));
    shown_->id = "field-text";
    shown_->anchor_x = 0;
    shown_->anchor_y = 0.5f;
    shown_->y = h / 2;
    const float line = display.line_height(style_);
    caret_bar_ = inner_->add(display.new_rect(kCaretWidth, std::min(line, h - 4), kCaret));
    caret_bar_->id = "caret";
    caret_bar_->anchor_x = 0.5f;
    caret_bar_->anchor_y = 0.5f;
    caret_bar_->y = h / 2;
    caret_bar_->visible = false;
    underline_ = inner_->add(display.new_rect(1, 1, style_.color));
    underline_->anchor_x = 0;
    underline_->anchor_y = 0;
    underline_->y = h / 2 + line / 2 - 1;
    underline_->visible = false;

    behavior_ = ButtonBehavior::attach(*this);
    // Touching the field focuses it (touching it again keeps the focus).
    behavior_->on_click = [this] { focus(); };
    on_key = [this](const KeyEvent& ev) { return key(ev); };
    on_text = [this](const TextEvent& ev) { typed(ev.text); };
    on_editing = [this](const EditingEvent& ev) { composing(ev); };
    on_focus = [this](bool now) { focus_changed(now); };
    layout();
}

// Does not call on_change. The caret goes to the end because its old offset may not fit the new
// text.
void TextField::set_text(std::string text) {
    text_ = std::move(text);
    composition_.clear();
    caret_ = text_.size();
    layout();
    // A keyboard that edits a copy of the text gets the new one.
    if (focused()) start_text_input();
}

void TextField::start_text_input() {
    stage_.start_text_input(world_bounds(), TextInputContent{text_, style_, kFill, 1, kPadding});
}

// Needs the field to be owned by a shared_ptr, as the stage is handed one.
void TextField::focus() {
    if (focused()) return;
    stage_.focus(shared_from_this());
}

bool TextField::focused() const {
    return stage_.focused().get() == this;
}

void TextField::focus_changed(bool now) {
    if (now) {
        start_text_input();
    } else {
        // An unfinished composition never entered text_, so losing focus discards it.
        composition_.clear();
    }
    layout();
}

// Returns whether the key was taken. Backspace at the start and Delete at the end are still taken,
// but change nothing and leave on_change uncalled.
bool TextField::key(const KeyEvent& ev) {
    // While an input method composes, its own keys are its business.
    if (!composition_.empty()) return ev.key != Key::Other;
    switch (ev.key) {
        case Key::Backspace:
            if (caret_ > 0) {
                // Steps back a whole character, so erasing a two-byte "é" removes both bytes and
                // leaves the caret on a character boundary.
                const size_t from = previous_character(text_, caret_);
                text_.erase(from, caret_ - from);
                caret_ = from;
                changed();
            }
            return true;
        case Key::Delete:
            if (caret_ < text_.size()) {
                text_.erase(caret_, next_character(text_, caret_) - caret_);
                changed();
            }
            return true;
        case Key::Left:
            caret_ = previous_character(text_, caret_);
            layout();
            return true;
        case Key::Right:
            caret_ = next_character(text_, caret_);
            layout();
            return true;
        case Key::Home:
        case Key::Up:
            caret_ = 0;
            layout();
            return true;
        case Key::End:
        case Key::Down:
            caret_ = text_.size();
            layout();
            return true;
        case Key::Return: {
            // The keyboard goes first; the handler may then take the field away.
            auto keep = shared_from_this();
            stage_.blur();
            // keep holds the field, and so the text_ passed here, until the handler returns.
            if (on_submit) on_submit(text_);
            return true;
        }
        default:
            return false;
    }
}

// Ends the composition in every case, even when the text is empty or rejected. Invalid UTF-8 is
// dropped whole, since the caret steps rely on well-formed characters.
void TextField::typed(const std::string& text) {
    composition_.clear();
    if (text.empty() || !valid_utf8(text)) {
        layout();
        return;
    }
    text_.insert(caret_, text);
    // Counted in bytes: typing "é" moves the caret by 2.
    caret_ += text.size();
    changed();
}

void TextField::composing(const EditingEvent& ev) {
    composition_ = valid_utf8(ev.text) ? ev.text : std::string();
    layout();
}

// Layout runs first, so on_change finds the field already showing the new text.
void TextField::changed() {
    layout();
    if (on_change) on_change(text_);
}

// Rebuilds the display from text_, caret_, composition_ and the focus, so it must run after a
// change to any of them. The composition is spliced in at the caret for display only, and the
// caret is drawn after it.
void TextField::layout() {
    const std::string before = text_.substr(0, caret_);
    const std::string shown = before + composition_ + text_.substr(caret_);
    shown_->set_text(shown);
    const float caret_x = display_.text_width(before + composition_, style_);
    const float inner_w = width - 2 * kPadding;
    // Scrolls just far enough: with a width of 200 the visible part is 188, so a caret at 250
    // gives a scroll of 62 and is drawn at 188.
    if (caret_x - scroll_x_ > inner_w) scroll_x_ = caret_x - inner_w;
    if (caret_x - scroll_x_ < 0) scroll_x_ = caret_x;
    // Nothing scrolled out at the left while everything fits.
    const float full = shown_->width;
    // Takes up space left at the right after deleting: with 188 visible and a scroll of 62, text
    // shrunk to 230 scrolls back to 42, and text of 150 to 0.
    if (full - scroll_x_ < inner_w) scroll_x_ = std::max(0.f, full - inner_w);
    shown_->x = -scroll_x_;
    const bool has_focus = focused();
    caret_bar_->visible = has_focus;
    caret_bar_->x = caret_x - scroll_x_;
    underline_->visible = has_focus && !composition_.empty();
    if (underline_->visible) {
        const float start = display_.text_width(before, style_);
        underline_->x = start - scroll_x_;
        // Spans the composition alone, from the end of the text before it to the caret, and is at
        // least 1 wide.
        underline_->width = std::max(1.f, caret_x - start);
    }
    stage_.mark_dirty();
}

}  // namespace platform
