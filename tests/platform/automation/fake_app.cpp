/*
 * Drives two linked screens, both built by one Page class and told apart by a flag, and records
 * what happens to them. start() registers the screens and the push handlers before showing "uno".
 * Taps, pushes and statements land in FakeApp's public fields, which a test can read directly or,
 * for some, by name through state(). Pages and handlers refer back to the app, so it must outlive
 * their use.
 */
#include "fake_app.h"

namespace driver_test {

using namespace platform;

// "uno": the button "go" (taps, then slides to "due" in 400 ms), the picture "pic", the check box
// "box" and the text "Avanti". "due": the button "back", which slides back.
class FakeApp::Page final : public Screen {
  public:
    Page(FakeApp& app, bool first) : app_(app), first_(first) {}
    void build(Group& view) override {
        auto& d = app_.rt_.display;
        auto bg = view.add(d.new_rect(d.content_width(), d.content_height(), Color{0, 0, 40, 255}));
        bg->set_top_left(0, 0);
        auto button = view.add(d.new_rect(100, 40, Color{200, 0, 0, 255}));
        button->id = first_ ? "go" : "back";
        button->set_top_left(50, 50);
        button->on_tap = [this](const TapEvent&) {
            // Both pages' buttons add to the same count, so going to "due" and back leaves taps at
            // 2.
            ++app_.taps;
            app_.rt_.scenes.show(first_ ? "due" : "uno",
                                 {first_ ? Effect::SlideLeft : Effect::SlideRight, 400});
            return true;
        };
        if (!first_) return;
        auto pic = view.add(d.new_image("assets/avanti.png", 60, 30));
        pic->id = "pic";
        pic->set_top_left(50, 150);
        auto box = view.add(std::make_shared<CheckBox>("assets/checkbox_off.png",
                                                       "assets/checkbox_on.png", 30, false));
        box->id = "box";
        box->set_top_left(50, 200);
        auto text = view.add(d.new_text("Avanti", TextStyle{}));
        text->set_top_left(50, 260);
    }

  private:
    FakeApp& app_;
    bool first_;
};

void FakeApp::start() {
    rt_.scenes.register_screen("uno", [this] { return std::make_unique<Page>(*this, true); });
    rt_.scenes.register_screen("due", [this] { return std::make_unique<Page>(*this, false); });
    rt_.push.init("driver-test", "1",
                  [this](const std::string& text, const std::optional<nlohmann::json>&, bool) {
                      last_push = text;
                  });
    rt_.push.on_refused = [this](const std::string& why) { refused_push = why; };
    rt_.scenes.show("uno");
}

std::optional<nlohmann::json> FakeApp::state(const std::string& name) const {
    if (name == "taps") return taps;
    if (name == "statements") return statements.size();
    if (name == "refused_push") return refused_push;
    if (name == "push_hex") {
        // The last push's bytes, so a test sees them exactly as the app got them.
        std::string hex;
        for (char byte : last_push) {
            static const char* digits = "0123456789abcdef";
            // A plain char may be signed, and a negative one would index before the digits. As
            // unsigned, byte 0xE8 gives 14 and 8, so "e8".
            const auto c = static_cast<unsigned char>(byte);
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex;
    }
    // An unknown name gives no value at all, which differs from a JSON null.
    return std::nullopt;
}

std::optional<std::string> FakeApp::run_sql(const std::string& statement, std::string* error) {
    // The one statement that fails. It returns before the push_back, so "statements" counts only
    // those that succeeded.
    if (statement == "fail") {
        *error = "no such table: fail";
        return std::nullopt;
    }
    statements.push_back(statement);
    return "1|" + statement;
}

}  // namespace driver_test
