// On the simulator, keys the focused node leaves reach the shortcuts only when held with Ctrl or
// the left Alt, and text input reaches the backend while a focused field asks for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backend/backend.h"
#include "platform/display/stage.h"
#include "platform/host.h"
#include "simulator/shortcuts.h"
#include "tests/platform/display/logging_field.h"

namespace {

using namespace platform;

using display_tests::logging_field;

// A launch with one field on screen, focused or not, and the simulator's shortcuts.
class SimulatorKeys : public ::testing::Test {
  protected:
    // On start the app puts one logging field on the stage and focuses it only if the fixture's
    // flag says so, so a single class serves both kinds of launch. It writes to the fixture's log
    // by reference, which means the fixture's members must outlive the host that owns the app.
    class FieldApp final : public Application {
      public:
        FieldApp(Runtime& rt, SimulatorKeys& t) : rt_(rt), t_(t) {}
        void start() override {
            auto n = logging_field(t_.log);
            rt_.stage.screens().insert(n);
            if (t_.focus_field) rt_.stage.focus(n);
        }
        std::optional<nlohmann::json> state(const std::string&) const override {
            return std::nullopt;
        }

      private:
        Runtime& rt_;
        SimulatorKeys& t_;
    };

    // Sets the focus flag before the host exists, because FieldApp::start() reads it. The function
    // returns void, as ASSERT_TRUE needs for its early return.
    void launch(bool focused) {
        focus_field = focused;
        // The process id keeps test processes that run at the same time out of each other's
        // folders. Tests within one process reuse the name, after the destructor has removed the
        // folder.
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
        // The handler owns its Shortcuts as a captured object, and the lambda is mutable so that
        // handle() can be called on it. The counter goes up for each key that gets here, whether
        // or not it fires a shortcut.
        host->set_key_handler([this, shortcuts = simulator::Shortcuts({{"Prova", std::nullopt}})](
                                  Host& h, const InputEvent& ev) mutable {
            shortcuts.handle(h, ev);
            ++reached_shortcuts;
        });
        host->launch();
    }
    ~SimulatorKeys() override {
        // The host goes first, while the log is still alive: log is declared after host, so by
        // member order alone it would be destroyed before the app that refers to it.
        host.reset();
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    // Settles the host after the key, so that a test can check the effects as soon as press()
    // returns.
    void press(SDL_Keycode key, uint16_t mods = 0) {
        InputEvent ev{InputEvent::Kind::Key};
        ev.key = key;
        ev.mods = mods;
        host->input(ev);
        host->settle();
    }
    // Whether the push shortcut sent its sample.
    bool pushed() {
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

// The handler sees five keys before the check: p, r, the two AltGr forms of p, and Esc. Backspace
// appears in the field's log instead. Ctrl with the right Alt must not count as Ctrl, while Ctrl
// alone still fires with the field focused.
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
    EXPECT_EQ(reached_shortcuts, 5) << "the backspace was the field's";
    press(SDLK_p, KMOD_LCTRL);
    EXPECT_TRUE(pushed());
}

TEST_F(SimulatorKeys, TextInputReachesTheBackendInDevicePixelsAndEndsWithTheFocus) {
    launch(true);
    auto& stage = host->runtime().stage;
    EXPECT_FALSE(host->text_input_area()) << "off until a field asks";
    // The height of 30.25 units is 60.5 device pixels, which rounds up to 61 and reads back as
    // 30.5 units. The other three values are whole pixels already and come back unchanged.
    stage.start_text_input(Rect{10, 100, 200, 30.25f});  // 2 device pixels a unit
    auto area = host->text_input_area();
    ASSERT_TRUE(area);
    EXPECT_FLOAT_EQ(area->x, 10);
    EXPECT_FLOAT_EQ(area->y, 100);
    EXPECT_FLOAT_EQ(area->w, 200);
    EXPECT_FLOAT_EQ(area->h, 30.5f) << "whole pixels, covering the field";
    InputEvent typed{InputEvent::Kind::Text};
    typed.text = "ciao";
    host->input(typed);
    // Taking the focus away is enough to end text input; the test makes no separate call to stop
    // it.
    stage.blur();
    EXPECT_FALSE(host->text_input_area());
    EXPECT_EQ(log, (std::vector<std::string>{"focus", "text ciao", "blur"}));
}

TEST_F(SimulatorKeys, WithNothingFocusedEscQuitsAndLeftAltWorksLikeCtrl) {
    launch(false);
    press(SDLK_p, KMOD_LALT);
    EXPECT_TRUE(pushed());
    press(SDLK_ESCAPE);
    EXPECT_FALSE(host->running());
}

}  // namespace
