// The web build's text box: a page's <input> laid over the field that has the keyboard
// (platform/backend/web_text_input.js), so a phone's own keyboard, its input methods and its
// corrections type into it. Each value the page reports is turned into the keys and text that
// bring the field to it (edits_between); the value is kept only once it is valid UTF-8, as the
// field keeps its text. Under Node there is no page, and no box.
#include <emscripten.h>

#include "platform/backend/text_overlay.h"
#include "platform/core/utf8.h"

extern "C" {
int respirello_text_box_available();
void respirello_text_box_show(const char* text, int font_bold, const char* color,
                              const char* background);
void respirello_text_box_place(float left, float top, float width, float height, float font_px,
                               float padding_px);
void respirello_text_box_hide();
// The canvas's client rectangle (CSS pixels) and its size in pixels; false without a canvas.
int respirello_text_box_canvas(float* placement, int* pixels);
}

namespace platform {

namespace {

class WebTextOverlay;
WebTextOverlay* g_overlay = nullptr;  // the page has one box

std::string css_color(Color c) {
    return "rgba(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
           "," + std::to_string(static_cast<float>(c.a) / 255.f) + ")";
}

class WebTextOverlay final : public TextOverlay {
  public:
    WebTextOverlay() { g_overlay = this; }
    ~WebTextOverlay() override {
        hide();
        if (g_overlay == this) g_overlay = nullptr;
    }

    void show(const SDL_Rect& area, const TextInputContent& content,
              const DisplayMetrics& metrics) override {
        area_ = area;
        content_ = content;
        metrics_ = metrics;
        value_ = content.text;
        shown_ = true;
        place();
        respirello_text_box_show(content.text.c_str(), content.style.font == FontStyle::Bold,
                                 css_color(content.style.color).c_str(),
                                 css_color(content.background).c_str());
    }

    void hide() override {
        if (!shown_) return;
        shown_ = false;
        respirello_text_box_hide();
    }

    // The page's value after an edit: the field is brought to it.
    void changed(const std::string& value) {
        if (!shown_ || value == value_ || !valid_utf8(value)) return;
        auto edits = edits_between(value_, value);
        value_ = value;
        for (const auto& ev : edits) {
            if (!shown_ || !on_input) return;  // a key took the field away
            on_input(ev);
        }
    }
    void key(SDL_Keycode code) {
        if (!shown_ || !on_input) return;
        InputEvent ev{InputEvent::Kind::Key};
        ev.key = code;
        on_input(ev);
    }
    void blurred() {
        if (!shown_) return;
        hide();
        if (on_blur) on_blur();
    }
    // The page was resized or scrolled: the box follows the canvas.
    void place() {
        float placement[4] = {0, 0, 0, 0};
        int pixels[2] = {0, 0};
        if (!respirello_text_box_canvas(placement, pixels)) return;
        const CanvasPlacement canvas{placement[0], placement[1], placement[2],
                                     placement[3], pixels[0],    pixels[1]};
        if (auto box = overlay_box(area_, content_, metrics_, canvas))
            respirello_text_box_place(box->left, box->top, box->width, box->height, box->font_px,
                                      box->padding_px);
    }
    bool shown() const { return shown_; }

  private:
    SDL_Rect area_{};
    TextInputContent content_;
    DisplayMetrics metrics_{};
    std::string value_;  // what the field holds, as far as the box has told it
    bool shown_ = false;
};

}  // namespace

std::unique_ptr<TextOverlay> make_text_overlay() {
    if (!respirello_text_box_available()) return nullptr;
    return std::make_unique<WebTextOverlay>();
}

}  // namespace platform

// From platform/backend/web_text_input.js, on the page's own events.
extern "C" {
EMSCRIPTEN_KEEPALIVE void respirello_text_box_changed(const char* value) {
    if (platform::g_overlay) platform::g_overlay->changed(value);
}
EMSCRIPTEN_KEEPALIVE void respirello_text_box_key(int code) {
    if (platform::g_overlay) platform::g_overlay->key(code);
}
EMSCRIPTEN_KEEPALIVE void respirello_text_box_blurred() {
    if (platform::g_overlay) platform::g_overlay->blurred();
}
EMSCRIPTEN_KEEPALIVE void respirello_text_box_relayout() {
    if (platform::g_overlay && platform::g_overlay->shown()) platform::g_overlay->place();
}
}
