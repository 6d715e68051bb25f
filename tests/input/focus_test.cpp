// The keyboard focus: keys and text reach the focused node first, the focus leaves a node that is
// no longer shown, text input lasts as long as the focus; and on the simulator, keys the focused
// node leaves reach the shortcuts only when held with Ctrl or the left Alt.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backend/backend.h"
#include "platform/display/stage.h"
#include "platform/host.h"
#include "simulator/shortcuts.h"

namespace {

using namespace platform;

// The callbacks hold the log by reference, so it has to outlive every call the node can still get.
std::shared_ptr<GradientRect> field(std::vector<std::string>& log) {
    auto n = std::make_shared<GradientRect>(100, 30, Color{}, Color{});
    n->id = "field";
    n->on_key = [&log](const KeyEvent& k) {
        // False hands the key back: stage.key() then returns false too, and on the simulator the
        // key goes on to the shortcuts.
        if (k.key != Key::Backspace) return false;
        log.push_back("backspace");
        return true;
    };
    n->on_text = [&log](const TextEvent& t) { log.push_back("text " + t.text); };
    n->on_editing = [&log](const EditingEvent& e) { log.push_back("editing " + e.text); };
    n->on_focus = [&log](bool f) { log.push_back(f ? "focus" : "blur"); };
    return n;
}

TEST(Focus, KeysAndTextGoToTheFocusedNodeOnly) {
    Stage stage;
    std::vector<std::string> log;
    auto a = field(log);
    stage.screens().insert(a);
    EXPECT_FALSE(stage.key(KeyEvent{Key::Backspace})) << "nothing focused";
    EXPECT_FALSE(stage.text(TextEvent{"x"}));
    stage.focus(a);
    EXPECT_TRUE(stage.key(KeyEvent{Key::Backspace}));
    EXPECT_FALSE(stage.key(KeyEvent{Key::Other, 'r'})) << "a key the node leaves";
    // The two bytes are one character, è in UTF-8, and must arrive together.
    EXPECT_TRUE(stage.text(TextEvent{"\xC3\xA8"}));
    EXPECT_TRUE(stage.editing(EditingEvent{"ka", 2, 0}));
    // Neither the calls made before the focus nor the key the node left may appear here.
    EXPECT_EQ(log, (std::vector<std::string>{"focus", "backspace", "text \xC3\xA8", "editing ka"}));
}

TEST(Focus, MovesTellingBothAndEndsTextInput) {
    Stage stage;
    std::vector<std::string> log, other_log;
    std::vector<std::optional<Rect>> asked;
    // Hears each change of the text input: an area when it starts, nothing when it ends.
    stage.on_text_input = [&](const std::optional<Rect>& r) { asked.push_back(r); };
    auto a = field(log);
    auto b = field(other_log);
    stage.screens().insert(a);
    stage.screens().insert(b);
    // Refused without a word to on_text_input, which the count of two below confirms: one start
    // for a, one end when b takes over.
    stage.start_text_input(Rect{0, 0, 10, 10});
    EXPECT_FALSE(stage.text_input_area()) << "no focus, no text input";
    stage.focus(a);
    stage.start_text_input(Rect{10, 20, 100, 30});
    ASSERT_TRUE(stage.text_input_area());
    // The text input belongs to the node that asked for it and is not handed on to b, which would
    // have to start its own.
    stage.focus(b);
    EXPECT_FALSE(stage.text_input_area());
    EXPECT_EQ(log, (std::vector<std::string>{"focus", "blur"}));
    EXPECT_EQ(other_log, (std::vector<std::string>{"focus"}));
    ASSERT_EQ(asked.size(), 2u);
    // A y of 20 tells the accepted area from the refused one, whose y was 0.
    EXPECT_FLOAT_EQ(asked[0]->y, 20);
    EXPECT_FALSE(asked[1]);
}

TEST(Focus, ANodeNoLongerShownLosesItAtTheReview) {
    Stage stage;
    std::vector<std::string> log;
    auto screen = std::make_shared<Group>();
    auto a = field(log);
    screen->insert(a);
    stage.screens().insert(screen);
    stage.focus(a);
    stage.start_text_input(Rect{0, 0, 100, 30});
    // Hiding the parent is enough. focused() answers empty at once, but the text input is only
    // expected to be over after review_touch(), which makes the loss final: showing the screen
    // again does not bring the focus back.
    screen->visible = false;
    EXPECT_FALSE(stage.focused()) << "a hidden node takes no keys";
    EXPECT_FALSE(stage.key(KeyEvent{Key::Backspace}));
    stage.review_touch();
    EXPECT_FALSE(stage.text_input_area());
    screen->visible = true;
    EXPECT_FALSE(stage.focused()) << "it does not come back by itself";
    EXPECT_EQ(log, (std::vector<std::string>{"focus", "blur"}));
}

// A launch with one field on screen, focused or not, and the simulator's shortcuts.
class SimulatorKeys : public ::testing::Test {
  protected:
    class FieldApp final : public Application {
      public:
        FieldApp(Runtime& rt, SimulatorKeys& t) : rt_(rt), t_(t) {}
        void start() override {
            auto n = field(t_.log);
            rt_.stage.screens().insert(n);
            // Reads the flag when the app starts, so launch() has to set it before the host is
            // launched.
            if (t_.focus_field) rt_.stage.focus(n);
        }
        std::optional<nlohmann::json> state(const std::string&) const override {
            return std::nullopt;
        }

      private:
        Runtime& rt_;
        SimulatorKeys& t_;
    };

    void launch(bool focused) {
        focus_field = focused;
        // The process id keeps test programs running side by side out of each other's folder.
        data = std::filesystem::temp_directory_path() /
               ("respirello-keys-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data);
        auto device = *find_device("iphone5");
        HostOptions o;
        o.device = device;
        o.folders = make_folders(data, data);
        o.settings = Settings::from_values({});
        o.virtual_clock = true;
        o.start_ms = 0;
        o.echo_console = false;
        auto backend = make_headless_backend(device);
        ASSERT_TRUE(backend) << backend.error();
        host = std::make_unique<Host>(std::move(o), std::move(*backend), [this](Runtime& rt) {
            return std::make_unique<FieldApp>(rt, *this);
        });
        // Gets the keys that the focused node did not take, and counts each one whether or not a
        // shortcut acts on it. The lambda is mutable because it owns the shortcuts and handle()
        // may change them.
        host->set_key_handler([this, shortcuts = simulator::Shortcuts({{"Prova", std::nullopt}})](
                                  Host& h, const InputEvent& ev) mutable {
            shortcuts.handle(h, ev);
            ++reached_shortcuts;
        });
        host->launch();
    }
    // The host goes first, while the log that the field's callbacks write to still exists: as a
    // member declared after the host, the log would otherwise be destroyed before it. The folder
    // is removed once the host is done with it.
    ~SimulatorKeys() override {
        host.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    void press(SDL_Keycode key, uint16_t mods = 0) {
        InputEvent ev{InputEvent::Kind::Key};
        ev.key = key;
        ev.mods = mods;
        host->input(ev);
        // Lets everything the key set off finish, so a test can check right after press().
        host->settle();
    }
    // Whether the push shortcut sent its sample.
    bool pushed() {
        // The console keeps its lines, so once a push was sent this stays true. A test that
        // expects none has to ask before it sends one.
        for (const auto& line : host->console().lines())
            if (line == "(simulator: push \"Prova\")") return true;
        return false;
    }

    std::filesystem::path data;
    std::unique_ptr<Host> host;
    std::vector<std::string> log;
    bool focus_field = false;
    int reached_shortcuts = 0;
};

TEST_F(SimulatorKeys, PlainLettersNeverFireAShortcut) {
    launch(true);
    press(SDLK_p);
    press(SDLK_r);
    press(SDLK_p, KMOD_RALT);               // AltGr types characters
    press(SDLK_p, KMOD_LCTRL | KMOD_RALT);  // AltGr as some systems report it
    EXPECT_FALSE(pushed());
    press(SDLK_ESCAPE);
    EXPECT_TRUE(host->running()) << "Esc does not quit while something takes typing";
    press(SDLK_BACKSPACE);
    EXPECT_EQ(log, (std::vector<std::string>{"focus", "backspace"}));
    // The five are P, R, P with AltGr, P with Ctrl and AltGr, and Esc. They get to the handler but
    // set nothing off.
    EXPECT_EQ(reached_shortcuts, 5) << "the backspace was the field's";
    // The same key with Ctrl alone does push, so the silence above came from the modifiers and not
    // from a missing shortcut.
    press(SDLK_p, KMOD_LCTRL);
    EXPECT_TRUE(pushed());
}

TEST_F(SimulatorKeys, TextInputReachesTheBackendInDevicePixelsAndEndsWithTheFocus) {
    launch(true);
    auto& stage = host->runtime().stage;
    EXPECT_FALSE(host->text_input_area()) << "off until a field asks";
    stage.start_text_input(Rect{10, 100, 200, 30.25f});  // 2 device pixels a unit
    auto area = host->text_input_area();
    ASSERT_TRUE(area);
    EXPECT_FLOAT_EQ(area->x, 10);
    EXPECT_FLOAT_EQ(area->y, 100);
    EXPECT_FLOAT_EQ(area->w, 200);
    // The height of 30.25 units is 60.5 device pixels, rounded up to 61, which is 30.5 units
    // again.
    EXPECT_FLOAT_EQ(area->h, 30.5f) << "whole pixels, covering the field";
    InputEvent typed{InputEvent::Kind::Text};
    typed.text = "ciao";
    host->input(typed);
    // Blurring with no other node to focus ends the text input as well.
    stage.blur();
    EXPECT_FALSE(host->text_input_area());
    EXPECT_EQ(log, (std::vector<std::string>{"focus", "text ciao", "blur"}));
}

TEST_F(SimulatorKeys, WithNothingFocusedEscQuitsAndLeftAltWorksLikeCtrl) {
    launch(false);
    // The field is on screen but has no focus, so the key goes straight to the shortcuts.
    press(SDLK_p, KMOD_LALT);
    EXPECT_TRUE(pushed());
    press(SDLK_ESCAPE);
    EXPECT_FALSE(host->running());
}

}  // namespace
