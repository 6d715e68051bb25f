#include "app/respirello.h"

#include "app/device_rules.h"
#include "app/info_screen.h"
#include "app/push_handler.h"
#include "app/screen_names.h"
#include "app/scroll_page_screen.h"
#include "app/tab_bar.h"
#include "app/valuta_screen.h"
#include "platform/core/clock.h"

namespace app {

using namespace platform;

void AppContext::trace(const std::string& label, const std::string& value) {
    // The label and the value are one line, one space apart unless the label ends in one.
    const bool joined = !label.empty() && (label.back() == ' ' || label.back() == '=');
    print(joined ? label + value : label + " " + value);
}

const std::vector<SettingRule>& setting_rules() {
    static const std::vector<SettingRule> rules = {
        {"push_app_id", "a UUID in its 36-character form",
         [](const std::string& v) { return is_uuid(v); }},
        {"push_sender_id", "a 12-digit project number",
         [](const std::string& v) { return is_digits(v, 12); }},
    };
    return rules;
}

Respirello::Respirello(Runtime& rt) : ctx_{rt, AppState{}, nullptr, Sounds{}} {}

Respirello::~Respirello() = default;

void Respirello::start() {
    auto& rt = ctx_.rt;
    // 1. The push client, with the handler of received messages.
    rt.push.init(rt.settings.get("push_app_id"), rt.settings.get("push_sender_id"),
                 [this](const std::string& text, const std::optional<nlohmann::json>& data,
                        bool foreground) { DidReceiveRemoteNotification(text, data, foreground); });
    // 2. Console lines are written at once: the platform's console is unbuffered.
    // 3. No status bar, a black background.
    rt.hide_status_bar();
    rt.set_background(Color{0, 0, 0, 255});
    // 4. The screen in pixels.
    const auto& m = rt.display.metrics();
    ctx_.trace("Altezza :", std::to_string(m.pixel_height));
    ctx_.trace("Larghezza :", std::to_string(m.pixel_width));
    // 5.-6. The app-wide state.
    ctx_.state = AppState{};
    ctx_.state.delta_height = delta_height_for({m.pixel_width, m.pixel_height});
    // 7. The device class.
    DeviceClass dc = device_class_for(m.content_width, m.content_height, m.screen_origin_x,
                                      m.screen_origin_y, m.content_scale_x, m.content_scale_y);
    ctx_.state.isTablet = dc.isTablet;
    ctx_.state.GUIScale = dc.GUIScale;
    // 8. The screens and the sounds.
    register_screens();
    ctx_.sounds.tick = rt.audio.load("assets/snd_slidertick.mp3");
    ctx_.sounds.button = rt.audio.load("assets/snd_button.mp3");
    ctx_.sounds.release = rt.audio.load("assets/snd_release.mp3");
    // 9. The database, seeded on the first start.
    open_database();
    // 10. Closing the database when the app exits.
    rt.on_system_event([this](SystemEvent ev) {
        if (ev == SystemEvent::ApplicationExit && ctx_.db) ctx_.db->close();
    });
    // 11.-12. The privacy flag decides between the gate and the app.
    read_privacy_flag();
    if (ctx_.state.letto_tot == "nonletto") {
        gate_ = std::make_unique<PrivacyGate>(ctx_, [this] { enter_app(); });
        gate_->build();
        return;
    }
    enter_app();
}

void Respirello::register_screens() {
    auto& scenes = ctx_.rt.scenes;
    for (const auto& name : screen_names()) scenes.register_screen(name, nullptr);
    scenes.register_screen("info", [this] { return std::make_unique<InfoScreen>(ctx_); });
    scenes.register_screen("presentazione", [this] {
        return std::make_unique<ScrollPageScreen>(ctx_, presentazione_page());
    });
    scenes.register_screen(
        "privacy", [this] { return std::make_unique<ScrollPageScreen>(ctx_, privacy_page()); });
    scenes.register_screen(
        "valuta", [this] { return std::make_unique<RiskPageScreen>(ctx_, valuta_page()); });
    scenes.register_screen(
        "valuta2", [this] { return std::make_unique<RiskPageScreen>(ctx_, valuta2_page()); });
    scenes.on_missing = [this](const std::string& name) {
        ctx_.print("Schermata non disponibile in questa versione: " + name);
    };
}

void Respirello::open_database() {
    auto& rt = ctx_.rt;
    auto opened = data::Database::open(rt.folders.documents, rt.folders.resources,
                                       format_local_stamp(rt.clock.now_seconds()));
    ctx_.db = std::move(opened.db);
    if (ctx_.db) ctx_.state.gameDB = ctx_.db->path();
    for (const auto& fault : opened.faults) rt.alerts.show(fault.title, fault.message);
}

void Respirello::read_privacy_flag() {
    std::string flag;
    if (ctx_.db) {
        for (const auto& zona : ctx_.db->read_privacy_flags()) {
            ctx_.trace("y ZONA", zona);
            flag = zona;  // the last row read wins
        }
    }
    ctx_.state.letto_tot = flag;
    ctx_.trace("ZONA", flag);
}

void Respirello::enter_app() {
    tab_bar_ = build_tab_bar(ctx_);
    ctx_.print("Finito Main");
    ctx_.rt.scenes.show("info");
}

void Respirello::DidReceiveRemoteNotification(const std::string& text,
                                              const std::optional<nlohmann::json>& data,
                                              bool /*foreground*/) {
    if (auto alert = alert_for_push(text, data)) ctx_.rt.alerts.show(alert->title, alert->message);
}

std::optional<nlohmann::json> Respirello::state(const std::string& name) const {
    const AppState& s = ctx_.state;
    auto optional_int = [](const std::optional<int>& v) {
        return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    };
    if (name == "delta_height") return s.delta_height;
    if (name == "scelta") return optional_int(s.scelta);
    if (name == "risposta") return optional_int(s.risposta);
    if (name == "totale") return s.totale;
    if (name == "tipo_terapia") return s.tipo_terapia;
    if (name == "max_terapie") return s.max_terapie;
    if (name == "accetto_") return s.accetto_;
    if (name == "accetto") return s.accetto;
    if (name == "isTablet") return s.isTablet;
    if (name == "GUIScale") return s.GUIScale;
    if (name == "gameDB") return s.gameDB;
    if (name == "letto_tot") return s.letto_tot;
    if (name == "delta_view") return s.delta_view;
    if (name == "tab")
        return tab_bar_ ? nlohmann::json(tab_bar_->selected() + 1) : nlohmann::json(nullptr);
    return std::nullopt;
}

}  // namespace app
